#include "tandamo/ui/contact_list_model.h"

#include <QSize>

namespace tandamo {

void ContactListModel::set_contacts(std::vector<AdifContact> contacts, const NameIndex& names) {
    beginResetModel();
    contacts_ = std::move(contacts);
    names_.clear();
    names_.reserve(contacts_.size());
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it) {
        names_.push_back(names.name_for(common::text_member(*it, "CALL")));
    }
    endResetModel();
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(contacts_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const AdifContact& contact = contact_at(index.row());
    switch (index.column()) {
    case date:
        return common::text_member(contact, "QSO_DATE");
    case time:
        return common::text_member(contact, "TIME_ON");
    case call:
        return common::text_member(contact, "CALL");
    case name:
        return name_at(index.row());
    case mode:
        return common::text_member(contact, "MODE");
    case band:
        return common::text_member(contact, "BAND");
    case freq:
        return common::text_member(contact, "FREQ");
    case action:
        return QStringLiteral("PDF QSL");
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
