// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/name_lookup.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tandamo {

// The contact list: DATE, TIME, CALLSIGN, NAME, MODE, BAND, FREQ and the ACTION button column.
class ContactListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { date, time, call, name, mode, band, freq, action, column_count };
    // On the ACTION column: true when a card in the output folder lists the contact (its card index
    // says so), or the contact is recorded as sent (QSL_SENT "Y").
    static constexpr int made_role = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The contacts in file order; rows show them newest first, each with its holder's name (the
    // event log's, else the NAME of the file). `output_folder` is where their cards are written.
    void set_contacts(AdifContacts contacts, const NameIndex& names, const QString& output_folder);
    void set_contacts(const std::vector<AdifContact>& contacts, const NameIndex& names,
                      const QString& output_folder);
    // The same with the names already found by row (see row_names), as a worker thread can make them.
    void set_contacts(AdifContacts contacts, std::vector<QString> row_names, const QString& output_folder);
    // The contacts alone: the name cells stay empty until set_names gives them.
    void set_contacts(AdifContacts contacts, const QString& output_folder);
    // The names by row (see row_names) of the contacts shown, in one update of the NAME column.
    void set_names(std::vector<QString> row_names);
    // True from set_contacts without names until set_names.
    bool names_pending() const { return names_pending_; }
    // The holder's name of each row, newest contact first: the event log's, else the contact's NAME.
    static std::vector<QString> row_names(const AdifContacts& contacts, const NameIndex& names);
    // Cards were written: the marks are looked up again.
    void cards_written();
    bool card_made(int row) const;
    // In file order. Each contact is made from the compact list when asked for.
    std::vector<AdifContact> contacts() const { return contacts_.to_list(); }
    const AdifContacts& contact_list() const { return contacts_; }
    AdifContact contact_at(int row) const { return contacts_.at(contact_index(row)); }
    const QString& name_at(int row) const { return names_.at(static_cast<size_t>(row)); }
    // The contact of `row` in file order.
    size_t contact_index(int row) const { return contacts_.size() - 1 - static_cast<size_t>(row); }
    // The names by row.
    const std::vector<QString>& names() const { return names_; }

signals:
    // set_names filled the NAME column in.
    void names_arrived();

public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The hidden row header asks no text of its own when the rows are sized.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset(AdifContacts contacts, std::vector<QString> row_names, const QString& output_folder,
               bool names_pending);

    AdifContacts contacts_;
    // By row, newest first.
    std::vector<QString> names_;
    QString output_folder_;
    bool names_pending_ = false;
    // By row: whether a card lists the contact, looked up when the row is first shown in the
    // folder's card index, which is read at the first look.
    enum class Made : std::uint8_t { unknown, no, yes };
    mutable std::vector<Made> made_;
    mutable std::optional<CardIndex> card_index_;
};

} // namespace tandamo
