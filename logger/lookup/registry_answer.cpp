// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/registry_answer.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <memory>
#include <mutex>
#include "common/house_json.h"

namespace logger {

namespace {

// Turns the registry's answer body into a name and a province in three stages.
// html_of_registry_body unwraps the JSON text, meta_details_fields parses the HTML inside it and
// collects the field texts, and pick_registry_record chooses among them by position. The stages
// share no data except through their arguments; an empty field list has to be handled before the
// last one.
void init_libxml_once() {
    // libxml2 must be set up once before threads parse concurrently.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

bool has_class(xmlNode* element, const char* wanted) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>("class"));
    if (value == nullptr) {
        return false;
    }
    // Compares whole class names: "card meta-details" matches, "meta-details-wide" does not.
    // simplified() turns line breaks and runs of blanks into single spaces before the split.
    const QStringList classes =
        QString::fromUtf8(reinterpret_cast<const char*>(value)).simplified().split(QLatin1Char(' '));
    // xmlGetProp returns a copy that the caller must free; the list above already holds its own
    // strings.
    xmlFree(value);
    return classes.contains(QLatin1String(wanted));
}

// The node after `node` in document order within the subtree of `root`, or nullptr. Iterative,
// so that a deeply nested answer cannot exhaust the worker's stack.
xmlNode* next_in_subtree(xmlNode* node, const xmlNode* root) {
    // Only elements are descended into: in libxml2 an entity reference's children lead to its
    // declaration, outside this subtree.
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
        return node->children;
    }
    // Climbs until a following sibling turns up and stops at `root`, so root's own siblings are
    // not visited. `node` must lie within the subtree, or the climb would miss `root` and run past
    // the top.
    while (node != root) {
        if (node->next != nullptr) {
            return node->next;
        }
        node = node->parent;
    }
    return nullptr;
}

bool is_meta_details(xmlNode* node) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("div")) == 0 &&
           has_class(node, "meta-details");
}

QString text_of(xmlNode* element) {
    QString text;
    for (xmlNode* node = next_in_subtree(element, element); node != nullptr;
         node = next_in_subtree(node, element)) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            // Pieces are joined without a separator: "JAWA" and " BARAT" on either side of a line
            // break element give "JAWABARAT".
            text += QString::fromUtf8(reinterpret_cast<const char*>(node->content)).trimmed();
        }
    }
    return text;
}

} // namespace

common::Result<QString> html_of_registry_body(const QByteArray& body) {
    // The parser checks UTF-8 inside strings, so invalid bytes fail here too.
    // No deeper than any house file, like every JSON this program reads.
    const auto parsed = common::parse_json(body);
    if (!parsed) {
        return common::Result<QString>::failure(QStringLiteral("the registry answer is not JSON"));
    }
    const common::Json& value = parsed.value();
    // Valid JSON of another type, such as an object with an error message, stops here, before the
    // text is taken out.
    if (!value.is_string()) {
        return common::Result<QString>::failure(QStringLiteral("the registry answer is not a JSON text"));
    }
    return QString::fromStdString(value.get<std::string>());
}

QStringList meta_details_fields(const QString& html) {
    init_libxml_once();
    const QByteArray bytes = html.toUtf8();
    QStringList fields;
    if (bytes.isEmpty()) {
        return fields;
    }
    // The document owns all its nodes, and the field texts are copied out before it is freed.
    // Recovery yields a tree from malformed markup too, NONET forbids network access while
    // parsing, and the last two options keep parser messages off stderr.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
        &xmlFreeDoc);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // The walk enters matched elements too, so a matching div inside another gives a field of its
    // own and also adds its text to the outer one.
    for (xmlNode* node = root; node != nullptr; node = next_in_subtree(node, root)) {
        if (is_meta_details(node)) {
            fields.append(text_of(node));
        }
    }
    return fields;
}

bool is_regular_callsign(const QString& callsign) {
    static const QStringList regular = {QStringLiteral("YD"), QStringLiteral("YC"), QStringLiteral("YB"),
                                        QStringLiteral("YG"), QStringLiteral("YF"), QStringLiteral("YE"),
                                        QStringLiteral("YH")};
    // The comparison is case-sensitive and relies on the job's upper-case callsign: "YB" matches,
    // "yb" does not.
    return regular.contains(callsign.left(2));
}

common::Result<RegistryRecord> pick_registry_record(const QString& callsign, const QStringList& fields) {
    const auto field = [&fields](int position) {
        // Positions count from 1. With three fields, position 2 reads index 1, while position 4 is
        // past the end and gives "-".
        return position <= fields.size() ? fields.at(position - 1) : QStringLiteral("-");
    };
    RegistryRecord record;
    if (is_regular_callsign(callsign)) {
        // A regular record must have both values; the "-" stand-by serves only the other
        // callsigns.
        if (fields.size() < 2) {
            return common::Result<RegistryRecord>::failure(
                QStringLiteral("the registry record has no province"));
        }
        record = {field(1), field(2)};
    } else {
        record = {field(2), field(4)};
    }
    // Applies to both layouts and to the name only: "A, B" becomes "A B", while the province keeps
    // its commas.
    record.name.remove(QLatin1Char(','));
    return record;
}

} // namespace logger
