#include "tandamo/ui/contact_list_model.h"

namespace tandamo {

std::vector<ContactRow> make_contact_rows(const std::vector<AdifContact>& contacts, const NameIndex& names) {
    std::vector<ContactRow> rows;
    rows.reserve(contacts.size());
    for (auto it = contacts.rbegin(); it != contacts.rend(); ++it) {
        ContactRow row;
        row.contact = *it;
        row.date = common::text_member(*it, "QSO_DATE");
        row.time = common::text_member(*it, "TIME_ON");
        row.call = common::text_member(*it, "CALL");
        row.name = names.name_for(row.call);
        row.mode = common::text_member(*it, "MODE");
        row.band = common::text_member(*it, "BAND");
        row.freq = common::text_member(*it, "FREQ");
        rows.push_back(std::move(row));
    }
    return rows;
}

void ContactListModel::set_rows(std::vector<ContactRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ContactRow& row = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case date:
        return row.date;
    case time:
        return row.time;
    case call:
        return row.call;
    case name:
        return row.name;
    case mode:
        return row.mode;
    case band:
        return row.band;
    case freq:
        return row.freq;
    case action:
        return QStringLiteral("PDF QSL");
    default:
        return {};
    }
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace tandamo
