// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/name_lookup.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <memory>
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

    // The rows' contacts and names, shared with the model: safe to read on any thread.
    struct Rows {
        std::shared_ptr<const AdifContacts> contacts;
        NameIndex names;
        bool names_pending = false;
        size_t size() const { return contacts ? contacts->size() : 0; }
        // The holder's name of `row` (newest contact first): the event log's, else the contact's
        // NAME, else "-"; empty while the names are still to come.
        QString name(size_t row) const;
    };

    // The contacts in file order; rows show them newest first, each with its holder's name (the
    // event log's, else the NAME of the file). `output_folder` is where their cards are written.
    void set_contacts(AdifContacts contacts, const NameIndex& names, const QString& output_folder);
    void set_contacts(const std::vector<AdifContact>& contacts, const NameIndex& names,
                      const QString& output_folder);
    // The contacts alone: the name cells stay empty until set_names gives them.
    void set_contacts(AdifContacts contacts, const QString& output_folder);
    // The names of the contacts shown, in one update of the NAME column.
    void set_names(const NameIndex& names);
    // True from set_contacts without names until set_names.
    bool names_pending() const { return rows_.names_pending; }
    // A new list is being read: the rows shown stay until set_contacts gives the new ones.
    void expect_contacts();
    // True from expect_contacts until set_contacts.
    bool contacts_pending() const { return contacts_pending_; }
    // Cards were written: the marks are looked up again. Until the folder's card index is read
    // (on a worker), the rows keep the marks they had.
    void cards_written();
    // True while the card index is being read; the rows then show only the contacts sent.
    bool marks_pending() const { return marks_pending_; }
    bool card_made(int row) const;
    // In file order. Each contact is made from the compact list when asked for.
    std::vector<AdifContact> contacts() const { return contact_list().to_list(); }
    const AdifContacts& contact_list() const { return *rows_.contacts; }
    AdifContact contact_at(int row) const { return contact_list().at(contact_index(row)); }
    QString name_at(int row) const { return rows_.name(static_cast<size_t>(row)); }
    // The contact of `row` in file order.
    size_t contact_index(int row) const { return rows_.size() - 1 - static_cast<size_t>(row); }
    const Rows& rows() const { return rows_; }

signals:
    // set_names filled the NAME column in.
    void names_arrived();
    // The card index was read and the ACTION column shows its marks.
    void marks_arrived();

public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The hidden row header asks no text of its own when the rows are sized.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset(AdifContacts contacts, const NameIndex& names, const QString& output_folder,
               bool names_pending);
    // Reads the output folder's card index on a worker (a stat per card: too slow for the window's
    // thread on a long event); a newer reading makes an older one moot.
    void read_marks();
    void take_marks(quint64 reading, CardIndex index);

    // Every text of the rows is in these two: nothing per cell is held until it is painted.
    Rows rows_{std::make_shared<const AdifContacts>(), NameIndex(), false};
    QString output_folder_;
    bool contacts_pending_ = false;
    // By row: whether a card lists the contact, looked up in the folder's card index when the row
    // is first shown.
    enum class Made : std::uint8_t { unknown, no, yes };
    mutable std::vector<Made> made_;
    std::optional<CardIndex> card_index_;
    bool marks_pending_ = false;
    quint64 marks_readings_ = 0;
};

} // namespace tandamo
