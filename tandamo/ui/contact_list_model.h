#pragma once

#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/name_lookup.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace tandamo {

// One shown contact: the contact as read from the ADIF file and the texts of its cells.
struct ContactRow {
    AdifContact contact;
    QString date;
    QString time;
    QString call;
    QString name;
    QString mode;
    QString band;
    QString freq;
};

// The rows of the list, newest contact first, each with the holder's name from `names`.
std::vector<ContactRow> make_contact_rows(const std::vector<AdifContact>& contacts, const NameIndex& names);

// The contact list: DATE, TIME, CALLSIGN, NAME, MODE, BAND, FREQ and the ACTION button column.
class ContactListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { date, time, call, name, mode, band, freq, action, column_count };

    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<ContactRow> rows);
    const ContactRow& row_at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    const std::vector<ContactRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ContactRow> rows_;
};

} // namespace tandamo
