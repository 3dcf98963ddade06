// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/contact_list_model.h"

#include "tandamo/cards/station_cards.h"

#include <QFutureWatcher>
#include <QSize>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace tandamo {

namespace {

// A season's card index holds a hundred thousand cards, whose freeing alone would stop the window
// for tens of milliseconds: it goes on a worker.
void let_go(std::optional<CardIndex>& index) {
    if (index) {
        // The worker holds the only reference: the index is freed there, not here.
        auto gone = std::make_shared<CardIndex>(std::move(*index));
        // Moving out of an optional leaves it engaged, so it is emptied by hand. Otherwise
        // card_made would look marks up in a moved-from index.
        index.reset();
        QThreadPool::globalInstance()->start([gone = std::move(gone)]() mutable { gone.reset(); });
    }
}

} // namespace

void ContactListModel::set_contacts(const std::vector<AdifContact>& contacts, const NameIndex& names,
                                    const QString& output_folder) {
    set_contacts(AdifContacts::from_list(contacts), names, output_folder);
}

QString ContactListModel::Rows::name(size_t row) const {
    // Holds back the file's NAME too, so a cell doesn't show one name and then change to another
    // when set_names comes.
    if (names_pending) {
        return QString();
    }
    // With 5 contacts, row 0 is contact 4 and row 4 is contact 0. A row past the end would wrap
    // around, so callers stay below size().
    const size_t contact = contacts->size() - 1 - row;
    QString name = names.name_for(contacts->value(contact, "CALL"));
    if (name == u"-" && contacts->has(contact, "NAME")) {
        name = contacts->value(contact, "NAME");
    }
    return name;
}

void ContactListModel::set_contacts(AdifContacts contacts, const NameIndex& names,
                                    const QString& output_folder) {
    reset(std::move(contacts), names, output_folder, false);
}

void ContactListModel::set_contacts(AdifContacts contacts, const QString& output_folder) {
    reset(std::move(contacts), NameIndex(), output_folder, true);
}

void ContactListModel::set_names(const NameIndex& names) {
    rows_.names = names;
    // Cleared before the signals go out: their receivers read the names back through Rows::name,
    // which gives empty text while this is set.
    rows_.names_pending = false;
    if (rowCount() > 0) {
        emit dataChanged(index(0, name), index(rowCount() - 1, name));
    }
    emit names_arrived();
}

void ContactListModel::reset(AdifContacts contacts, const NameIndex& names, const QString& output_folder,
                             bool names_pending) {
    beginResetModel();
    // A new list is made rather than the old one altered: a copy of Rows still being measured on
    // another thread keeps its own list alive.
    rows_.contacts = std::make_shared<const AdifContacts>(std::move(contacts));
    rows_.names = names;
    // Set before endResetModel, since the view's fit_row_heights runs on modelReset and asks
    // names_pending whether to measure the remaining rows.
    rows_.names_pending = names_pending;
    contacts_pending_ = false;
    output_folder_ = output_folder;
    // A mark is looked up only for the rows that are shown, once the index is read.
    made_.assign(rows_.size(), Made::unknown);
    let_go(card_index_);
    endResetModel();
    read_marks();
}

void ContactListModel::expect_contacts() {
    contacts_pending_ = true;
}

void ContactListModel::cards_written() {
    read_marks();
}

void ContactListModel::read_marks() {
    marks_pending_ = true;
    // Numbers this reading. If a second starts before the first is done, the first comes back as 1
    // against a count of 2 and is dropped, whichever ends first.
    const quint64 reading = ++marks_readings_;
    auto* watcher = new QFutureWatcher<CardIndex>(this);
    // Connected before setFuture, so that a reading that ends at once is not missed.
    connect(watcher, &QFutureWatcher<CardIndex>::finished, this, [this, watcher, reading] {
        watcher->deleteLater();
        take_marks(reading, watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(&CardIndex::load, output_folder_));
}

void ContactListModel::take_marks(quint64 reading, CardIndex index) {
    if (reading != marks_readings_) {
        std::optional<CardIndex> stale(std::move(index));
        let_go(stale);
        return;
    }
    // After cards_written the previous index is still held here, and assigning over it would free
    // it on this thread.
    let_go(card_index_);
    card_index_ = std::move(index);
    marks_pending_ = false;
    // Answers kept from the previous index are forgotten. A row remembered as "no" would otherwise
    // stay unmarked after its card was written.
    std::fill(made_.begin(), made_.end(), Made::unknown);
    if (rowCount() > 0) {
        // The parameter hides the model's index() method, hence this->.
        emit dataChanged(this->index(0, action), this->index(rowCount() - 1, action));
    }
    emit marks_arrived();
}

// Looks a row up on first request and keeps the answer in the mutable made_, so repeated painting
// costs no further search. take_marks and reset clear what is kept.
bool ContactListModel::card_made(int row) const {
    Made& made = made_.at(static_cast<size_t>(row));
    if (made == Made::unknown) {
        const size_t contact = contact_index(row);
        const AdifContacts& contacts = contact_list();
        // Blanks around the value and its case don't matter: " y " counts as sent.
        const bool sent =
            contacts.value(contact, "QSL_SENT").trimmed().compare(u"Y", Qt::CaseInsensitive) == 0;
        if (!card_index_) {
            // The index is still being read: what the row shows now is not kept.
            return sent;
        }
        // A contact recorded as sent is marked without building its key or searching the index.
        made = sent || card_index_->lists(card_contact_key(contacts, contact)) ? Made::yes : Made::no;
    }
    return made == Made::yes;
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == made_role) {
        return index.column() == action ? QVariant(card_made(index.row())) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const size_t contact = contact_index(index.row());
    const AdifContacts& contacts = contact_list();
    switch (index.column()) {
    case date:
        return contacts.value(contact, "QSO_DATE");
    case time:
        return contacts.value(contact, "TIME_ON");
    case call:
        return contacts.value(contact, "CALL");
    case name:
        return name_at(index.row());
    case mode:
        // The mode is worked out from a whole contact, which is built for this call; the other
        // columns read single fields from the compact list.
        return mode_as_worked(contact_at(index.row()));
    case band:
        return contacts.value(contact, "BAND");
    case freq:
        return contacts.value(contact, "FREQ");
    case action:
        // The tick and made_role both come from card_made, so the button's text and its colour
        // agree.
        return card_made(index.row()) ? tr("PDF QSL \u2713") : tr("PDF QSL");
    default:
        return {};
    }
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical && role == Qt::SizeHintRole) {
        return QSize(0, 0);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const {
    // Enabled but neither selectable nor editable: the rows take no selection and open no editor.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace tandamo
