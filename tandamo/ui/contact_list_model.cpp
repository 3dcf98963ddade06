#include "tandamo/ui/contact_list_model.h"

#include "tandamo/cards/card_renderer.h"

#include <QDir>
#include <QFileInfo>

namespace tandamo {

void ContactListModel::set_contacts(std::vector<AdifContact> contacts, const NameIndex& names,
                                    const QString& output_folder) {
    beginResetModel();
    contacts_ = std::move(contacts);
    output_folder_ = output_folder;
    names_.clear();
    names_.reserve(contacts_.size());
    for (auto it = contacts_.rbegin(); it != contacts_.rend(); ++it) {
        QString name = names.name_for(common::text_member(*it, "CALL"));
        if (name == u"-" && common::has_member(*it, "NAME")) {
            name = common::text_member(*it, "NAME");
        }
        names_.push_back(std::move(name));
    }
    // Existence is checked only for the rows that are shown, so a long event costs no directory scan.
    made_.assign(contacts_.size(), Made::unknown);
    endResetModel();
}

void ContactListModel::cards_written() {
    std::fill(made_.begin(), made_.end(), Made::unknown);
    if (!contacts_.empty()) {
        emit dataChanged(index(0, action), index(rowCount() - 1, action));
    }
}

bool ContactListModel::card_made(int row) const {
    Made& made = made_.at(static_cast<size_t>(row));
    if (made == Made::unknown) {
        const QString file = card_file_name(contact_at(row));
        made =
            !file.isEmpty() && QFileInfo(QDir(output_folder_).filePath(file)).isFile() ? Made::yes : Made::no;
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
        return mode_as_worked(contact);
    case band:
        return common::text_member(contact, "BAND");
    case freq:
        return common::text_member(contact, "FREQ");
    case action:
        return card_made(index.row()) ? QStringLiteral("PDF QSL \u2713") : QStringLiteral("PDF QSL");
    default:
        return {};
    }
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace tandamo
