/*
 * Holds a JSON document in an insertion-ordered nlohmann tree and reads or extends it by
 * dot-separated member paths. parse decodes the bytes by their byte-order mark or as UTF-8/GB18030
 * before parsing; find walks a path for the readers, and appendDetected adds members whose type
 * detectValue guesses from their text. Parse errors become AppError.
 */
#include "platform/jsontext.h"

#include "platform/apperror.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

struct JsonText::Impl {
    Json root = Json::object();
};

namespace {

QString decodeDetected(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return decodeUtf8OrGb18030(bytes);
}

// Each dot-separated part must name a member of an object: "a.b" gives root["a"]["b"], and a path
// through an array or to a missing member gives null.
const Json* find(const Json& root, const QString& path) {
    const Json* node = &root;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(part.toStdString());
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

Json* findMutable(Json& root, const QString& path) {
    return const_cast<Json*>(find(root, path));
}

QString dumpText(const Json& value, int indent) {
    // The replace handler puts U+FFFD for invalid UTF-8 in strings instead of throwing.
    return QString::fromStdString(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

Json detectValue(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression hex(QStringLiteral("^(\\$|&|0[xX])([0-9A-Fa-f]+)$"));

    // Tried in order: an integer too big for 64 bits fails toLongLong and falls to the decimal
    // test, so "99999999999999999999" becomes the double 1e20.
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (ok)
            return Json(static_cast<std::int64_t>(value));
    }
    if (decimal.match(text).hasMatch())
        return Json(text.toDouble());
    // "$FF", "&ff" and "0xff" each give the unsigned 255.
    if (const auto m = hex.match(text); m.hasMatch()) {
        bool ok = false;
        const qulonglong value = m.captured(2).toULongLong(&ok, 16);
        if (ok)
            return Json(static_cast<std::uint64_t>(value));
    }
    // The literal words match in any case: "TRUE" gives true.
    const QString lower = text.toLower();
    if (lower == QLatin1String("true"))
        return Json(true);
    if (lower == QLatin1String("false"))
        return Json(false);
    if (lower == QLatin1String("null"))
        return Json(nullptr);
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        // Parsed without exceptions; text that only looks like an object or array stays a string.
        Json parsed = Json::parse(text.toStdString(), nullptr, false);
        if (!parsed.is_discarded())
            return parsed;
    }
    return Json(text.toStdString());
}

} // namespace

JsonText::JsonText() : d(std::make_unique<Impl>()) {}
JsonText::JsonText(const JsonText& other) : d(std::make_unique<Impl>(*other.d)) {}
JsonText& JsonText::operator=(const JsonText& other) {
    *d = *other.d;
    return *this;
}
JsonText::~JsonText() = default;

JsonText JsonText::parse(const QByteArray& bytes) {
    JsonText result;
    const QByteArray utf8 = decodeDetected(bytes).toUtf8();
    // Blank input gives an empty object rather than a parse error.
    if (utf8.trimmed().isEmpty())
        return result;
    try {
        result.d->root = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::exception& e) {
        throw AppError(QString::fromUtf8(e.what()));
    }
    return result;
}

JsonText JsonText::parseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 ") + path);
    return parse(file.readAll());
}

bool JsonText::isEmpty() const {
    return d->root.empty();
}

bool JsonText::contains(const QString& path) const {
    return find(d->root, path) != nullptr;
}

QString JsonText::text(const QString& path) const {
    const Json* value = find(d->root, path);
    if (!value)
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    // Non-strings come back as compact JSON: the number 5 as "5", an object as {"k":1}; a missing
    // path gives an empty string.
    return dumpText(*value, -1);
}

QString JsonText::toIndentedText() const {
    return dumpText(d->root, 2);
}

void JsonText::appendDetected(const QString& objectPath, const QString& name, const QString& valueText) {
    Json* target = objectPath.isEmpty() ? &d->root : findMutable(d->root, objectPath);
    if (!target) {
        const qsizetype dot = objectPath.lastIndexOf(QLatin1Char('.'));
        // Only the last part of a missing path is created, under a parent that must already exist:
        // for "a.b" with no member a, the call throws.
        Json* parent = dot < 0 ? &d->root : findMutable(d->root, objectPath.left(dot));
        if (!parent || !parent->is_object())
            throw AppError(QStringLiteral("JSON 成员不是对象: ") + objectPath);
        target = &(*parent)[objectPath.mid(dot + 1).toStdString()];
    }
    if (target->is_null())
        *target = Json::object();
    if (!target->is_object())
        throw AppError(QStringLiteral("JSON 成员不是对象: ") + objectPath);
    // The ordered map refuses a second member of the same name; its underlying list does not.
    auto& members = static_cast<Json::object_t::Container&>(target->get_ref<Json::object_t&>());
    members.emplace_back(name.toStdString(), detectValue(valueText));
}

JsonText JsonText::redacted(const QString& path) const {
    JsonText copy(*this);
    // A missing or null value is left as it is, so the redacted copy still tells an absent value
    // from a set one.
    if (Json* value = findMutable(copy.d->root, path); value && !value->is_null())
        *value = "***";
    return copy;
}
