#pragma once

#include "common/result.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tandamo {

// Which contacts the cards of an output folder list, kept beside them in ".qsl_cards.json": per
// card file, its size and time as written and the keys of its contacts (see card_contact_key). A
// card counts only while its file is the one that was written, so that a card replaced by hand, by
// another program or by an older version lists nothing, and a deleted card is forgotten.
class CardIndex {
public:
    static QString file_name() { return QStringLiteral(".qsl_cards.json"); }

    // The cards of `output_folder` that are as they were written. A missing or unreadable index
    // gives none.
    static CardIndex load(const QString& output_folder);

    // True when a card of the folder lists the contact.
    bool lists(const QString& contact_key) const { return listed_.contains(contact_key); }
    // True when `file_name` is a card that lists exactly `contact_keys`.
    bool holds(const QString& file_name, const QStringList& contact_keys) const;

    // Records cards just written in `output_folder`, each with the keys of its contacts, their files'
    // stamps taken now. The index is read again and written whole under its lock, so that two card
    // makers keep each other's cards.
    using Written = std::vector<std::pair<QString, QStringList>>;
    static common::Status record(const QString& output_folder, const Written& cards);

private:
    QHash<QString, QStringList> cards_;
    QSet<QString> listed_;
};

} // namespace tandamo
