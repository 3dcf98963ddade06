// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/contact_list_model.h"

#include "tandamo/cards/station_cards.h"

#include <QSize>

namespace tandamo {

void ContactListModel::set_contacts(const std::vector<AdifContact>& contacts, const NameIndex& names,
                                    const QString& output_folder) {
    set_contacts(AdifContacts::from_list(contacts), names, output_folder);
}

std::vector<QString> ContactListModel::row_names(const AdifContacts& contacts, const NameIndex& names) {
    std::vector<QString> by_row;
    by_row.reserve(contacts.size());
    for (size_t i = contacts.size(); i-- > 0;) {
        QString name = names.name_for(contacts.value(i, "CALL"));
        if (name == u"-" && contacts.has(i, "NAME")) {
            name = contacts.value(i, "NAME");
        }
        by_row.push_back(std::move(name));
    }
    return by_row;
}

void ContactListModel::set_contacts(AdifContacts contacts, const NameIndex& names,
                                    const QString& output_folder) {
    std::vector<QString> by_row = row_names(contacts, names);
    set_contacts(std::move(contacts), std::move(by_row), output_folder);
}

void ContactListModel::set_contacts(AdifContacts contacts, const QString& output_folder) {
    reset(std::move(contacts), std::vector<QString>(), output_folder, true);
}

void ContactListModel::set_names(std::vector<QString> row_names) {
    names_ = std::move(row_names);
    names_.resize(contacts_.size());
    names_pending_ = false;
    if (!contacts_.empty()) {
        emit dataChanged(index(0, name), index(rowCount() - 1, name));
    }
    emit names_arrived();
}

void ContactListModel::set_contacts(AdifContacts contacts, std::vector<QString> row_names,
                                    const QString& output_folder) {
    reset(std::move(contacts), std::move(row_names), output_folder, false);
}

void ContactListModel::reset(AdifContacts contacts, std::vector<QString> row_names,
                             const QString& output_folder, bool names_pending) {
    beginResetModel();
    names_pending_ = names_pending;
    contacts_ = std::move(contacts);
    output_folder_ = output_folder;
    names_ = std::move(row_names);
    names_.resize(contacts_.size());
    // Existence is checked only for the rows that are shown, so a long event costs no directory scan.
    made_.assign(contacts_.size(), Made::unknown);
    card_index_.reset();
    endResetModel();
}

void ContactListModel::cards_written() {
    std::fill(made_.begin(), made_.end(), Made::unknown);
    card_index_.reset();
    if (!contacts_.empty()) {
        emit dataChanged(index(0, action), index(rowCount() - 1, action));
    }
}

bool ContactListModel::card_made(int row) const {
    Made& made = made_.at(static_cast<size_t>(row));
    if (made == Made::unknown) {
        if (!card_index_) {
            card_index_ = CardIndex::load(output_folder_);
        }
        const size_t contact = contact_index(row);
        const bool sent =
            contacts_.value(contact, "QSL_SENT").trimmed().compare(u"Y", Qt::CaseInsensitive) == 0;
        made = sent || card_index_->lists(card_contact_key(contacts_, contact)) ? Made::yes : Made::no;
    }
    return made == Made::yes;
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(contacts_.size());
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
    switch (index.column()) {
    case date:
        return contacts_.value(contact, "QSO_DATE");
    case time:
        return contacts_.value(contact, "TIME_ON");
    case call:
        return contacts_.value(contact, "CALL");
    case name:
        return name_at(index.row());
    case mode:
        return mode_as_worked(contact_at(index.row()));
    case band:
        return contacts_.value(contact, "BAND");
    case freq:
        return contacts_.value(contact, "FREQ");
    case action:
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
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace tandamo
