// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/contact_list_view.h"

#include "common/ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <optional>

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

// Row heights for names in one font. A name of plain words (letters and digits between single
// blanks) is wrapped here word by word, each distinct word measured once: its lines are those of
// the layout wherever no line's width comes within a pixel or two of the wrap width, where the
// name is laid out as painted. Other names are laid out as painted, each distinct one once.
class NameHeights {
public:
    explicit NameHeights(const QFont& font)
        : font_(font), metrics_(font), exact_metrics_(font), space_(exact_metrics_.horizontalAdvance(u' ')),
          line_height_(one_line_height(font)) {
        // A number's width is the sum of its digits' where no two digits kern or join.
        for (int d = 0; d < 10; ++d) {
            digit_widths_[d] = exact_metrics_.horizontalAdvance(QChar(u'0' + d));
        }
        digits_add_up_ = true;
        for (int a = 0; a < 10 && digits_add_up_; ++a) {
            for (int b = 0; b < 10 && digits_add_up_; ++b) {
                const QString pair = QString(QChar(u'0' + a)) + QChar(u'0' + b);
                digits_add_up_ =
                    exact_metrics_.horizontalAdvance(pair) == digit_widths_[a] + digit_widths_[b];
            }
        }
    }

    int of(const QString& name) {
        if (const std::optional<int> lines = quick_lines(name)) {
            return *lines == 1 ? row_height + row_gap : lines_height(*lines);
        }
        if (metrics_.horizontalAdvance(name) <= name_wrap) {
            return row_height + row_gap;
        }
        auto cached = wrapped_.constFind(name);
        if (cached == wrapped_.constEnd()) {
            cached = wrapped_.insert(name, wrapped_height(font_, name, name_wrap));
        }
        return qMax(row_height, *cached + 2 * cell_padding) + row_gap;
    }

private:
    // Closer than this to the wrap width, a width summed from words may fall on either side of it.
    static constexpr qreal undecided = 2.0;
    static constexpr qsizetype max_words = 8192;

    static qreal one_line_height(const QFont& font) {
        QTextLayout layout(QStringLiteral("X"), font);
        layout.setTextOption(name_wrapping());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(name_wrap);
        const qreal height = line.height();
        layout.endLayout();
        return height;
    }

    // As wrapped_height adds up its lines.
    int lines_height(int lines) const {
        qreal height = 0;
        for (int i = 0; i < lines; ++i) {
            height += line_height_;
        }
        return qMax(row_height, qCeil(height) + 2 * cell_padding) + row_gap;
    }

    qreal word_width(QStringView word) {
        if (digits_add_up_ &&
            std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            qreal width = 0;
            for (const QChar c : word) {
                width += digit_widths_[c.unicode() - u'0'];
            }
            return width;
        }
        const QString key = word.toString();
        auto cached = words_.constFind(key);
        if (cached == words_.constEnd()) {
            // Names share their words; a list of words that are all different is not kept whole.
            if (words_.size() >= max_words) {
                words_.clear();
            }
            cached = words_.insert(key, exact_metrics_.horizontalAdvance(key));
        }
        return *cached;
    }

    // The lines of a name of plain words; nothing for another name, or one too close to call.
    std::optional<int> quick_lines(const QString& name) {
        if (name.isEmpty() || name.front() == u' ' || name.back() == u' ') {
            return std::nullopt;
        }
        int lines = 1;
        qreal line = -1; // the width of the line so far, with its blank; -1 before its first word
        qsizetype start = 0;
        for (qsizetype at = 0; at <= name.size(); ++at) {
            if (at < name.size()) {
                const char16_t c = name[at].unicode();
                if (c == u' ') {
                    if (at == start) {
                        return std::nullopt; // two blanks
                    }
                } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
                    continue;
                } else {
                    return std::nullopt;
                }
            }
            const qreal word = word_width(QStringView(name).sliced(start, at - start));
            if (word > name_wrap - undecided) {
                return std::nullopt; // a word wider than a line is cut anywhere
            }
            const qreal with_word = line < 0 ? word : line + word;
            if (std::abs(with_word - name_wrap) < undecided) {
                return std::nullopt;
            }
            if (with_word < name_wrap) {
                line = with_word + space_;
            } else {
                ++lines;
                line = word + space_;
            }
            start = at + 1;
        }
        return lines;
    }

    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF exact_metrics_;
    qreal space_;
    qreal line_height_;
    qreal digit_widths_[10] = {};
    bool digits_add_up_ = false;
    QHash<QString, int> wrapped_;
    QHash<QString, qreal> words_;
};

// Threads that measure a long list, the calling one among them: every core but one, so that the
// window's thread always finds a core to paint on while they work.
int measuring_threads() {
    return std::max(1, QThread::idealThreadCount() - 1);
}

// Rows per piece of work when a long list is measured on several threads: a piece for each thread,
// so that each measures a word once.
size_t rows_per_piece(size_t rows) {
    return std::max<size_t>(4096, rows / size_t(measuring_threads()) + 1);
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
    return NameHeights(text_font_).of(name);
}

QSize ContactListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto row = static_cast<size_t>(index.row());
    if (row < row_heights_.size()) {
        return QSize(column_width, row_heights_[row]);
    }
    return QSize(column_width,
                 row_height_for(index.siblingAtColumn(ContactListModel::name).data().toString()));
}

std::vector<int> ContactListDelegate::measure_names(const ContactListModel::Rows& rows, size_t first,
                                                    const QString& font_description) {
    std::vector<int> heights(rows.size(), row_height + row_gap);
    std::vector<size_t> pieces;
    const size_t piece = rows_per_piece(rows.size() - first);
    for (size_t start = first; start < rows.size(); start += piece) {
        pieces.push_back(start);
    }
    // Laying out text is the costly part of a long list: the pieces go to the measuring threads, the
    // calling one and a pool of its own. Each thread makes its own font of the same description,
    // since a font's engine belongs to one thread.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, measuring_threads() - 1));
    QtConcurrent::blockingMap(&pool, pieces, [&](size_t start) {
        QFont font;
        font.fromString(font_description);
        NameHeights measure(font);
        const size_t end = std::min(rows.size(), start + piece);
        for (size_t row = start; row < end; ++row) {
            heights[row] = measure.of(rows.name(row));
        }
    });
    return heights;
}

int ContactListDelegate::measure_first_rows(const ContactListModel& model, int count) {
    const int rows = model.rowCount();
    row_heights_.assign(static_cast<size_t>(rows), row_height + row_gap);
    NameHeights measure(text_font_);
    const int measured = qMin(rows, count);
    for (int row = 0; row < measured; ++row) {
        row_heights_[static_cast<size_t>(row)] = measure.of(model.name_at(row));
    }
    return measured;
}

void ContactListDelegate::take_row_heights(std::vector<int> heights, size_t first) {
    if (heights.size() != row_heights_.size()) {
        return;
    }
    std::copy(heights.begin() + qsizetype(first), heights.end(), row_heights_.begin() + qsizetype(first));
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
    // A row's height comes from its name alone: one cell per row is enough to ask.
    verticalHeader()->setResizeContentsPrecision(1);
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
    loading_timer_.setSingleShot(true);
    loading_timer_.setInterval(500);
    connect(&loading_timer_, &QTimer::timeout, this, [this] {
        loading_shown_ = empty_and_pending();
        viewport()->update();
    });
    measure_pool_.setMaxThreadCount(1);
}

void ContactListView::set_model(ContactListModel* model) {
    list_model_ = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &ContactListView::fit_row_heights);
    connect(model, &ContactListModel::names_arrived, this, &ContactListView::fit_names);
    fit_row_heights();
}

void ContactListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!empty_and_pending()) {
        loading_shown_ = false;
        loading_timer_.stop();
    } else if (loading_shown_) {
        QPainter painter(viewport());
        painter.setPen(QColor(common_ui::theme::placeholder));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, tr("Memuat daftar QSO…"));
    } else if (!loading_timer_.isActive()) {
        // A reading done sooner shows nothing of itself.
        loading_timer_.start();
    }
    emit painted();
}

QRect ContactListView::button_rect(int row) const {
    return ContactListDelegate::button_rect(visualRect(model()->index(row, ContactListModel::action)));
}

int ContactListView::rows_measured_at_once() const {
    int tallest = window()->height();
    for (const QScreen* screen : QGuiApplication::screens()) {
        tallest = qMax(tallest, screen->geometry().height());
    }
    return tallest / (row_height + row_gap) + 2;
}

void ContactListView::keep_top_row(const std::function<void()>& change) {
    // The row at the top stays where it is on screen while the rows change height.
    const int top = verticalHeader()->logicalIndexAt(0);
    const int above = top < 0 ? 0 : verticalOffset() - verticalHeader()->sectionPosition(top);
    change();
    // The scroll range follows the new length at once, not at the next layout.
    updateGeometries();
    if (top >= 0) {
        verticalScrollBar()->setValue(verticalHeader()->sectionPosition(top) + above);
    }
}

void ContactListView::fit_row_heights() {
    if (list_model_ == nullptr) {
        return;
    }
    ++generation_;
    fitting_ = false;
    // A reset starts every row at the one-line height. The rows that can be on screen at once are
    // measured now; the header takes theirs directly, without a layout between them.
    const int measured = delegate_->measure_first_rows(*list_model_, rows_measured_at_once());
    set_heights(0, measured);
    // Shown before its names: every row stays one line high until they arrive (see fit_names).
    fitting_ = list_model_->names_pending();
    if (!fitting_) {
        measure_rest(measured);
    }
}

void ContactListView::fit_names() {
    ++generation_;
    // Only the rows whose name wraps change height: the others keep their one line.
    keep_top_row(
        [this] { set_heights(0, delegate_->measure_first_rows(*list_model_, rows_measured_at_once())); });
    measure_rest(qMin(list_model_->rowCount(), rows_measured_at_once()));
}

void ContactListView::set_heights(int from, int to) {
    verticalHeader()->setUpdatesEnabled(false);
    for (int row = from; row < to; ++row) {
        const int height = delegate_->sizeHint({}, list_model_->index(row, 0)).height();
        if (height != rowHeight(row)) {
            setRowHeight(row, height);
        }
    }
    verticalHeader()->setUpdatesEnabled(true);
}

void ContactListView::take_heights(quint64 generation, int from) {
    if (generation != generation_) {
        return;
    }
    // Only the rows whose names wrap change height, and the header takes those alone; a long list
    // in steps short enough for the window to go on painting and taking input between them (a
    // look at the clock every few hundred rows, since a row's resize is not free on a long list).
    constexpr qint64 step_ms = 8;
    constexpr int rows_between_looks = 256;
    QElapsedTimer step;
    step.start();
    const int rows = list_model_->rowCount();
    int row = from;
    keep_top_row([&] {
        while (row < rows && (row == from || step.elapsed() < step_ms)) {
            const int to = std::min(rows, row + rows_between_looks);
            set_heights(row, to);
            row = to;
        }
    });
    if (row < rows) {
        QTimer::singleShot(0, this, [this, generation, row] { take_heights(generation, row); });
        return;
    }
    fitting_ = false;
    emit row_heights_fitted();
}

void ContactListView::measure_rest(int measured) {
    if (measured == list_model_->rowCount()) {
        fitting_ = false;
        emit row_heights_fitted();
        return;
    }
    // The rest are measured on other threads from a copy of the names, and the header takes all
    // of them in one pass when they are ready; a newer reset makes the older measure moot.
    fitting_ = true;
    const quint64 generation = generation_;
    auto* watcher = new QFutureWatcher<std::vector<int>>(this);
    connect(watcher, &QFutureWatcher<std::vector<int>>::finished, this,
            [this, watcher, generation, measured] {
                watcher->deleteLater();
                if (generation != generation_) {
                    return;
                }
                delegate_->take_row_heights(watcher->result(), size_t(measured));
                take_heights(generation, measured);
            });
    watcher->setFuture(QtConcurrent::run(&measure_pool_, &ContactListDelegate::measure_names,
                                         list_model_->rows(), size_t(measured),
                                         delegate_->font_description()));
}

} // namespace tandamo
