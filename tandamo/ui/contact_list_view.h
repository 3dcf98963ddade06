// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tandamo/ui/contact_list_model.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <vector>

namespace tandamo {

// Sizes of the list, shared by the header strip so that its labels stand over their columns.
namespace list_layout {
inline constexpr int cell_width = 125;
inline constexpr int cell_padding = 5;
inline constexpr int column_width = cell_width + 2 * cell_padding;
inline constexpr int row_height = 34; // the button's 24 px and 5 px above and below
inline constexpr int row_gap = 1;
inline constexpr int name_wrap = 120;
inline constexpr int button_width = 100;
inline constexpr int button_height = 24;
inline constexpr const char* even_row = "#2b2b2b";
inline constexpr const char* odd_row = "#333333";
inline constexpr const char* call_color = "#00ff00";
inline constexpr const char* button_fill = "#f39c12";
inline constexpr const char* button_hover = "#d68910";
// A contact whose card is already made: the same button, dimmed.
inline constexpr const char* made_button_fill = "#8a5a14";
inline constexpr const char* made_button_hover = "#a0691a";
inline constexpr const char* made_button_text = "#e6d3b3";
} // namespace list_layout

// Paints every cell of a row, and the "PDF QSL" button of the ACTION column, so that a long event
// costs no widget per cell. A click released on a button emits `button_clicked`.
class ContactListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ContactListDelegate(QAbstractItemView* view);

    // The button inside an ACTION cell, centred in the row above its 1 px gap.
    static QRect button_rect(const QRect& cell);
    // Height of a row whose name wraps as it does in the NAME column.
    int row_height_for(const QString& name) const;
    // Row heights for the names of `rows` from `first` on (rows before it get the one-line height),
    // on all cores; safe on any thread.
    static std::vector<int> measure_names(const ContactListModel::Rows& rows, size_t first,
                                          const QString& font_description);
    // Starts the heights of `model`'s rows afresh: the first `count` measured, the others one line
    // high. Returns how many were measured.
    int measure_first_rows(const ContactListModel& model, int count);
    // Heights of every row as measure_names gave them, from `first` on.
    void take_row_heights(std::vector<int> heights, size_t first);
    QString font_description() const { return text_font_.toString(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void button_clicked(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QAbstractItemView* view_;
    QFont text_font_;
    QFont call_font_;
    std::vector<int> row_heights_;
    QPersistentModelIndex pressed_;
    QPersistentModelIndex hovered_;
};

// The rows area: a table without headers, grid or selection, scrolled vertically.
class ContactListView final : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool fitting_rows READ fitting_rows)
    Q_PROPERTY(bool showing_loading READ showing_loading)

public:
    explicit ContactListView(QWidget* parent = nullptr);

    void set_model(ContactListModel* model);
    ContactListDelegate* delegate() const { return delegate_; }
    // Where the "PDF QSL" button of `row` is, in viewport coordinates.
    QRect button_rect(int row) const;

    // True while the heights of the rows below the first screens are still being measured, or the
    // names they are measured by, or the contacts themselves, are still being read.
    bool fitting_rows() const { return fitting_ || (list_model_ != nullptr && list_model_->contacts_pending()); }
    // True while an empty list says that its contacts are being read, which it does once the
    // reading took longer than half a second.
    bool showing_loading() const { return loading_shown_ && empty_and_pending(); }

signals:
    void pdf_requested(int row);
    // Every row has the height its name asks for.
    void row_heights_fitted();
    // The rows were painted (after the paint).
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Rows measured before the list is shown: more than the tallest screen, or the window when it
    // is taller, holds of one-line rows.
    int rows_measured_at_once() const;
    bool empty_and_pending() const {
        return list_model_ != nullptr && list_model_->contacts_pending() && list_model_->rowCount() == 0;
    }

    void fit_row_heights();
    // The names came after the contacts: the rows take the heights of their names.
    void fit_names();
    // Heights of the rows from `from` to before `to` from the delegate, straight into the header.
    void set_heights(int from, int to);
    // The rows from `measured` on measured on another thread, then taken by take_heights.
    void measure_rest(int measured);
    // The measured heights of the rows from `from` on into the header, in steps, unless a newer
    // reset or names came since the measure of `generation` began.
    void take_heights(quint64 generation, int from);
    // Runs `change` of the row heights with the row at the top kept in place on screen.
    void keep_top_row(const std::function<void()>& change);

    ContactListDelegate* delegate_;
    ContactListModel* list_model_ = nullptr;
    // Counts the resets, so that a measure finished after a newer reset is dropped.
    quint64 generation_ = 0;
    bool fitting_ = false;
    QThreadPool measure_pool_;
    QTimer loading_timer_;
    bool loading_shown_ = false;
};

} // namespace tandamo
