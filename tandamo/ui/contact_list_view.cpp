#include "tandamo/ui/contact_list_view.h"

#include "common/ui/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace tandamo {

using namespace list_layout;

namespace {

QTextOption name_wrapping() {
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int wrapped_height(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    layout.setTextOption(name_wrapping());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return qCeil(height);
}

} // namespace

ContactListDelegate::ContactListDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), view_(view), text_font_(QApplication::font()),
      call_font_(common_ui::ui_font(12, true)) {}

QRect ContactListDelegate::button_rect(const QRect& cell) {
    const int x = cell.left() + (column_width - button_width) / 2;
    const int y = cell.top() + (cell.height() - row_gap - button_height) / 2;
    return QRect(x, y, button_width, button_height);
}

int ContactListDelegate::row_height_for(const QString& name) const {
    // Most names fit one line; only those wider than the wrap width need laying out, and a rebuild
    // of the same event lays out each of them once.
    if (QFontMetrics(text_font_).horizontalAdvance(name) <= name_wrap) {
        return row_height + row_gap;
    }
    auto cached = wrapped_heights_.constFind(name);
    if (cached == wrapped_heights_.constEnd()) {
        cached = wrapped_heights_.insert(name, wrapped_height(text_font_, name, name_wrap));
    }
    return qMax(row_height, *cached + 2 * cell_padding) + row_gap;
}

QSize ContactListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QString name = index.siblingAtColumn(ContactListModel::name).data().toString();
    return QSize(column_width, row_height_for(name));
}

void ContactListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    const QRect row_rect = option.rect.adjusted(0, 0, 0, -row_gap);
    painter->fillRect(row_rect, QColor(index.row() % 2 == 0 ? even_row : odd_row));
    const QString text = index.data().toString();
    const QRect text_rect(row_rect.left() + cell_padding, row_rect.top(), cell_width, row_rect.height());

    switch (index.column()) {
    case ContactListModel::action: {
        const QRect button = button_rect(option.rect);
        const bool hover = hovered_ == index && (option.state & QStyle::State_MouseOver);
        const bool made = index.data(ContactListModel::made_role).toBool();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(made ? (hover ? made_button_hover : made_button_fill)
                                      : (hover ? button_hover : button_fill)));
        painter->drawRoundedRect(QRectF(button), 6, 6);
        painter->setPen(made ? QColor(made_button_text) : QColor(Qt::black));
        painter->setFont(text_font_);
        painter->drawText(button, Qt::AlignCenter, text);
        break;
    }
    case ContactListModel::call:
        painter->setPen(QColor(call_color));
        painter->setFont(call_font_);
        painter->drawText(text_rect, Qt::AlignCenter, text);
        break;
    case ContactListModel::name:
        painter->setPen(QColor(common_ui::theme::text));
        painter->setFont(text_font_);
        painter->drawText(QRectF(text_rect.left() + (cell_width - name_wrap) / 2, text_rect.top(), name_wrap,
                                 text_rect.height()),
                          text, name_wrapping());
        break;
    default:
        painter->setPen(QColor(common_ui::theme::text));
        painter->setFont(text_font_);
        painter->drawText(text_rect, Qt::AlignCenter, text);
        break;
    }
    painter->restore();
}

bool ContactListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (index.column() != ContactListModel::action) {
        if (event->type() == QEvent::MouseMove && hovered_.isValid()) {
            view_->viewport()->update(view_->visualRect(hovered_));
            hovered_ = QPersistentModelIndex();
            view_->viewport()->unsetCursor();
        }
        return false;
    }
    const QRect button = button_rect(option.rect);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse == nullptr) {
        return false;
    }
    const bool inside = button.contains(mouse->position().toPoint());
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPersistentModelIndex now = inside ? QPersistentModelIndex(index) : QPersistentModelIndex();
        if (now != hovered_) {
            if (hovered_.isValid()) {
                view_->viewport()->update(view_->visualRect(hovered_));
            }
            hovered_ = now;
            view_->viewport()->update(option.rect);
            if (inside) {
                view_->viewport()->setCursor(Qt::PointingHandCursor);
            } else {
                view_->viewport()->unsetCursor();
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && inside) {
            pressed_ = index;
            view_->viewport()->update(option.rect);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease: {
        const bool was_pressed = pressed_ == index;
        if (pressed_.isValid()) {
            view_->viewport()->update(view_->visualRect(pressed_));
        }
        pressed_ = QPersistentModelIndex();
        if (mouse->button() == Qt::LeftButton && inside && was_pressed) {
            emit button_clicked(index.row());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        return inside;
    default:
        return false;
    }
}

ContactListView::ContactListView(QWidget* parent)
    : QTableView(parent), delegate_(new ContactListDelegate(this)) {
    setItemDelegate(delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(column_width);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The last column takes the rest of the width, so that every row is coloured across the list.
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(row_height + row_gap);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; }")
                      .arg(QLatin1String(common_ui::theme::window)));
    connect(delegate_, &ContactListDelegate::button_clicked, this, &ContactListView::pdf_requested);
}

void ContactListView::set_model(ContactListModel* model) {
    list_model_ = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &ContactListView::fit_row_heights);
    fit_row_heights();
}

QRect ContactListView::button_rect(int row) const {
    return ContactListDelegate::button_rect(visualRect(model()->index(row, ContactListModel::action)));
}

void ContactListView::fit_row_heights() {
    if (list_model_ == nullptr) {
        return;
    }
    const int rows = list_model_->rowCount();
    for (int row = 0; row < rows; ++row) {
        const int height = delegate_->row_height_for(list_model_->name_at(row));
        if (height != row_height + row_gap) {
            setRowHeight(row, height);
        }
    }
}

} // namespace tandamo
