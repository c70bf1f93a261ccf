/*
 * Keeps a JSON document in an ordered nlohmann tree behind a pimpl, so members stay in the order
 * they were read or appended. parse decodes the bytes (UTF-16 with a BOM, otherwise UTF-8 or
 * GB18030), refuses nesting past kMaxDepth and turns library errors into AppError. contains, text
 * and redacted reach members through dotted paths. appendDetected builds objects from text values,
 * choosing each value's JSON type from its text. toIndentedText writes the tree back, either whole
 * or stopped at a byte bound.
 */
#include "adapters/jsontext.h"

#include "adapters/apperror.h"
#include "adapters/textcodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::ordered_json;

struct JsonText::Impl {
    // Starts as an empty object, which blank input leaves unchanged.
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

const Json* find(const Json& root, const QString& path) {
    const Json* node = &root;
    // Example: "a.b" looks up member a, then member b inside it; any step through a value that is
    // not an object fails, and a name containing a dot cannot be reached.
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
    // Invalid UTF-8 inside strings is replaced rather than thrown, and non-ASCII text is written
    // as it is, not escaped.
    return QString::fromStdString(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

// Serializer output that keeps at most a given number of bytes and then stops the serializer, so a
// large document is never written out whole only to be cut.
class BoundedOutput : public nlohmann::detail::output_adapter_protocol<char> {
public:
    struct Full {};
    explicit BoundedOutput(std::string& out, size_t limit) : m_out(out), m_limit(limit) {}
    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char* s, std::size_t length) override {
        // Cannot underflow, because m_out never grows past m_limit. Example: limit 10 with 8 bytes
        // held and 5 arriving appends 2 bytes, then throws Full.
        const size_t room = m_limit - m_out.size();
        m_out.append(s, std::min(room, length));
        if (length > room)
            throw Full{};
    }

private:
    std::string& m_out;
    size_t m_limit;
};

// Nesting beyond this depth is refused while parsing: what reads, copies or writes a document
// descends it recursively.
constexpr int kMaxDepth = 32;

// Parses UTF-8 JSON; throws Json::exception on bad input and AppError on nesting past kMaxDepth.
Json parseBounded(const QByteArray& utf8) {
    // The callback sees each opening bracket with its depth; an opening at kMaxDepth or deeper
    // throws before the parser descends further.
    const Json::parser_callback_t refuseDeepNesting = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxDepth)
            throw AppError(QStringLiteral("JSON嵌套超过%1层").arg(kMaxDepth));
        return true;
    };
    return Json::parse(utf8.constData(), utf8.constData() + utf8.size(), refuseDeepNesting);
}

// Digits of a decimal text that a double carries exactly back (DBL_DIG).
constexpr int kExactDecimalDigits = 15;

int significantDigits(const QString& decimal) {
    // Counts only the mantissa, without leading zeros: "0.00123e5" gives 3 and "1.500" gives 4,
    // since trailing zeros count.
    const QString mantissa = decimal.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    QString digits = mantissa;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return static_cast<int>(digits.size());
}

Json detectValue(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression hex(QStringLiteral("^(\\$|&|0[xX])([0-9A-Fa-f]+)$"));

    // A number only when its value is carried exactly; otherwise its text stays a string.
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        if (const qlonglong value = text.toLongLong(&ok); ok)
            return Json(static_cast<std::int64_t>(value));
        // Example: 9223372036854775808 overflows int64 but fits uint64; a negative text past the
        // int64 range stays a string.
        if (const qulonglong value = text.toULongLong(&ok); ok && !text.startsWith(QLatin1Char('-')))
            return Json(static_cast<std::uint64_t>(value));
        return Json(text.toStdString());
    }
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        const int digits = significantDigits(text);
        const bool exact = ok && std::isfinite(value) && digits <= kExactDecimalDigits &&
                           (digits == 0 ? value == 0 : std::isnormal(value));
        return exact ? Json(value) : Json(text.toStdString());
    }
    // Accepts the prefixes $, & and 0x; digits beyond 64 bits fail the conversion and fall through
    // to the checks below.
    if (const auto m = hex.match(text); m.hasMatch()) {
        bool ok = false;
        const qulonglong value = m.captured(2).toULongLong(&ok, 16);
        if (ok)
            return Json(static_cast<std::uint64_t>(value));
    }
    const QString lower = text.toLower();
    // Matched in any case: "TRUE" becomes true.
    if (lower == QLatin1String("true"))
        return Json(true);
    if (lower == QLatin1String("false"))
        return Json(false);
    if (lower == QLatin1String("null"))
        return Json(nullptr);
    const QString trimmed = text.trimmed();
    // Text that opens like an object or array is parsed as JSON within the depth bound; a parse
    // error leaves it a string.
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        try {
            return parseBounded(text.toUtf8());
        } catch (const std::exception&) {
            // no JSON within bounds: written as a string below
        }
    }
    return Json(text.toStdString());
}

} // namespace

JsonText::JsonText() : d(std::make_unique<Impl>()) {}
JsonText::JsonText(const JsonText& other) : d(std::make_unique<Impl>(*other.d)) {}
// Copies into the existing Impl, so each object keeps its own tree.
JsonText& JsonText::operator=(const JsonText& other) {
    *d = *other.d;
    return *this;
}
JsonText::~JsonText() = default;

JsonText JsonText::parse(const QByteArray& bytes) {
    JsonText result;
    const QByteArray utf8 = decodeDetected(bytes).toUtf8();
    // Input that is blank after decoding gives the empty object, not a parse error.
    if (utf8.trimmed().isEmpty())
        return result;
    try {
        result.d->root = parseBounded(utf8);
    } catch (const Json::exception& e) {
        // Only the library's errors are converted; the AppError for deep nesting passes through
        // unchanged.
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
    // Values other than strings come back as compact JSON: the number 5 gives "5", and a missing
    // path gives an empty string.
    return dumpText(*value, -1);
}

QString JsonText::toIndentedText() const {
    return dumpText(d->root, 2);
}

QString JsonText::toIndentedText(qsizetype maxBytes) const {
    std::string out;
    try {
        nlohmann::detail::serializer<Json> serializer(
            std::make_shared<BoundedOutput>(out, static_cast<size_t>(maxBytes)), ' ',
            Json::error_handler_t::replace);
        // Pretty-printed with an indent of 2 and without ASCII escaping, so the output matches the
        // unbounded toIndentedText().
        serializer.dump(d->root, true, false, 2);
    } catch (const BoundedOutput::Full&) {
        // cut: the caller marks the text as cut when it is longer than it may be
        return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())) + QStringLiteral("…");
    }
    return QString::fromStdString(out);
}

void JsonText::appendDetected(const QString& objectPath, const QString& name, const QString& valueText) {
    Json* target = objectPath.isEmpty() ? &d->root : findMutable(d->root, objectPath);
    if (!target) {
        const qsizetype dot = objectPath.lastIndexOf(QLatin1Char('.'));
        Json* parent = dot < 0 ? &d->root : findMutable(d->root, objectPath.left(dot));
        if (!parent || !parent->is_object())
            throw AppError(QStringLiteral("JSON 成员不是对象: ") + objectPath);
        // Only the last step of the path is created. Example: "a.b" with a present and b absent
        // creates b; "a.b.c" with a.b absent throws.
        target = &(*parent)[objectPath.mid(dot + 1).toStdString()];
    }
    if (target->is_null())
        *target = Json::object();
    if (!target->is_object())
        throw AppError(QStringLiteral("JSON 成员不是对象: ") + objectPath);
    // The ordered map refuses a second member of the same name; its underlying list does not.
    auto& members = static_cast<Json::object_t::Container&>(target->get_ref<Json::object_t&>());
    // Appending to the list directly keeps duplicates, so two "item" members can stand side by
    // side in input order.
    members.emplace_back(name.toStdString(), detectValue(valueText));
}

JsonText JsonText::redacted(const QString& path) const {
    JsonText copy(*this);
    // A missing or null value is left as it is; any other value, object included, becomes the
    // string "***" in the copy only.
    if (Json* value = findMutable(copy.d->root, path); value && !value->is_null())
        *value = "***";
    return copy;
}
