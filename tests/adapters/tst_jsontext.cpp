/*
 * Tests JsonText through its public calls. parse turns bytes in any of several encodings into a
 * document, and throws AppError on text that is not JSON or is nested too deep. text reads a value
 * by a dotted path, and toIndentedText writes the document back, optionally cut at a byte bound.
 * appendDetected adds a member whose type is judged from its string, and redacted returns a masked
 * copy. Every test parses its own literal, so no state passes between tests. Each _data function
 * builds rows that the test of the same name takes with QFETCH.
 */
#include "adapters/apperror.h"
#include "adapters/jsontext.h"
#include "adapters/textcodec.h"
#include "tests/support/adapters/coretestmain.h"

#include <QStringEncoder>

class TestJsonText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a dotted path into the literal parsed in readsByDottedPath with the text that
    // text() must give. A missing member, or a path that goes on below a string, gives an empty
    // string. A JSON null gives the word "null". Numbers and booleans keep their JSON spelling.
    void readsByDottedPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "code"
                                << "0";
        // The blanks around the string are kept, so text() does not trim.
        QTest::newRow("string") << "data.token"
                                << " t-1 ";
        QTest::newRow("null") << "data.publicKey"
                              << "null";
        QTest::newRow("absent") << "data.orgName"
                                << "";
        QTest::newRow("below a string") << "data.token.x"
                                        << "";
        QTest::newRow("boolean") << "data.ok"
                                 << "true";
        QTest::newRow("fraction") << "data.rate"
                                  << "1.5";
        QTest::newRow("object") << "data.inner"
                                << "{\"b\":[1,2],\"a\":\"中\"}";
        QTest::newRow("chinese") << "message"
                                 << "成功";
    }
    void readsByDottedPath() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        const JsonText json =
            JsonText::parse("{\"code\":0,\"message\":\"成功\",\"data\":{\"token\":\" t-1 \","
                            "\"publicKey\":null,\"ok\":true,\"rate\":1.5,"
                            "\"inner\":{\"b\":[1,2],\"a\":\"\\u4e2d\"}}}");
        // A single parse is read by every row, so each path is looked up in the same document.
        QCOMPARE(json.text(path), text);
    }

    // The same object is fed as bytes in four encodings, and parse must find each one without
    // being told which it is.
    void detectsEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("{\"message\":\"无效\"}");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("GB18030") << encodeGb18030(text);
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // The UTF-16 encoder's output is given its byte-order mark by hand, so detection can rely
        // on the mark.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + QByteArray(utf16(text));
    }
    void detectsEncoding() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(JsonText::parse(bytes).text(QStringLiteral("message")), QStringLiteral("无效"));
    }

    // Whitespace only and an empty array both give an empty object rather than an error, and
    // text() on that object is an empty string.
    void blankInputIsEmptyObject() {
        QVERIFY(JsonText::parse(" \r\n").isEmpty());
        QCOMPARE(JsonText::parse({}).text(QStringLiteral("code")), QString());
    }

    // Input that is not JSON must throw AppError whose message carries the parser's "parse error"
    // text.
    void badInputRaisesParserText() {
        try {
            JsonText::parse("<html>404</html>");
            // Reached only when parse returned normally, which fails the test.
            QFAIL("no error raised");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("parse error")), qPrintable(e.message()));
        }
    }

    // A peer's reply nested past the bound is refused before anything descends into it (reading,
    // copying or writing it would recurse once per level).
    void deepNestingIsRefused_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("32 levels") << 32 << true;
        QTest::newRow("33 levels") << 33 << false;
        QTest::newRow("100000 levels") << 100000 << false;
    }
    void deepNestingIsRefused() {
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        // The outer object is one level, so depth - 1 arrays make depth levels in all. For
        // example, 32 gives 31 '[' inside '{', which is exactly the accepted bound, while 33 is
        // one past it.
        const QByteArray arrays = QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']');
        const QByteArray bytes = "{\"code\":0,\"data\":" + arrays + "}";
        try {
            const JsonText json = JsonText::parse(bytes);
            // A refused row that parses anyway fails here. An accepted row must also still read
            // its other members.
            QVERIFY(accepted);
            QCOMPARE(json.text(QStringLiteral("code")), QStringLiteral("0"));
        } catch (const AppError& e) {
            // An accepted row that throws fails here, and its message is shown.
            QVERIFY2(!accepted, qPrintable(e.message()));
        }
    }

    // The text for the log is cut at its bound without writing the whole document first.
    void boundedIndentedText() {
        // About 100000 list items make an indented text far longer than the 1000-byte bound used
        // below.
        QByteArray big = "{\"list\":[";
        for (int i = 0; i < 100000; ++i)
            big += "\"第" + QByteArray::number(i) + "项\",";
        big += "0]}";
        const JsonText json = JsonText::parse(big);
        const QString cut = json.toIndentedText(1000);
        // The extra three bytes leave room for the "…" marker, which is three bytes in UTF-8.
        QVERIFY(cut.toUtf8().size() <= 1000 + 3);
        QVERIFY(cut.endsWith(QStringLiteral("…")));
        // Dropping the marker and the character before it leaves a prefix of the unbounded text.
        // So the cut text is the start of the full text, not something written another way.
        QVERIFY(json.toIndentedText().startsWith(cut.chopped(2)));
        const JsonText small = JsonText::parse("{\"a\":1}");
        // A document within the bound comes back whole, with no marker.
        QCOMPARE(small.toIndentedText(1000), small.toIndentedText());
    }

    void writesIndentedText() {
        const JsonText json =
            JsonText::parse("{\"code\":\"0\",\"data\":{\"orgName\":\"华康\",\"list\":[1]}}");
        // Each level indents by two spaces, keys are followed by ": ", and array elements take a
        // line each. Non-ASCII text is written as is, not escaped.
        QCOMPARE(json.toIndentedText(),
                 QStringLiteral("{\n  \"code\": \"0\",\n  \"data\": {\n    \"orgName\": "
                                "\"华康\",\n    \"list\": [\n      1\n    ]\n  }\n}"));
    }

    // appendDetected takes a string and writes it as JSON. Decimal and hex integers, decimals,
    // booleans and null in any case become JSON values. Strings that parse as objects or arrays
    // are written compactly. Anything else, including numbers that would change, stays a JSON
    // string.
    void appendsDetectedValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("leading zero") << "01"
                                      << "1";
        QTest::newRow("negative") << "-12"
                                  << "-12";
        // The trailing zero goes because the value is kept as a number, not as its text.
        QTest::newRow("decimal") << "2.50"
                                 << "2.5";
        // $1F is hex 1F, that is 16 + 15 = 31.
        QTest::newRow("dollar hex") << "$1F"
                                    << "31";
        // &10 is hex 10, that is 16.
        QTest::newRow("ampersand hex") << "&10"
                                       << "16";
        QTest::newRow("0x hex") << "0x10"
                                << "16";
        QTest::newRow("true any case") << "TRUE"
                                       << "true";
        QTest::newRow("null any case") << "Null"
                                       << "null";
        QTest::newRow("object") << "{\"a\": 1}"
                                << "{\"a\":1}";
        QTest::newRow("array") << "[1, \"x\"]"
                               << "[1,\"x\"]";
        QTest::newRow("letters and digits") << "A01"
                                            << "\"A01\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("broken object") << "{a"
                                       << "\"{a\"";
        QTest::newRow("chinese") << "第一标段"
                                 << "\"第一标段\"";
        // Numbers that would lose digits or their value stay the text they are.
        QTest::newRow("digits past 64 bits") << "123456789012345678901234567890"
                                             << "\"123456789012345678901234567890\"";
        // 2^64 - 1 still fits an unsigned 64-bit integer, so it stays a number.
        QTest::newRow("largest unsigned 64 bits") << "18446744073709551615"
                                                  << "18446744073709551615";
        // One below the smallest signed 64-bit value does not fit, so the text is kept as a
        // string.
        QTest::newRow("negative past 64 bits") << "-9223372036854775809"
                                               << "\"-9223372036854775809\"";
        // 1e999 overflows a double, and 1e-400 on the next row underflows it. Both stay text.
        QTest::newRow("exponent out of range") << "1e999"
                                               << "\"1e999\"";
        QTest::newRow("underflow") << "1e-400"
                                   << "\"1e-400\"";
        // Twenty significant digits are more than a double holds exactly, so the text is kept.
        QTest::newRow("decimal with 20 digits") << "3.1415926535897932384"
                                                << "\"3.1415926535897932384\"";
        // An exponent makes a double, which is written with a fractional part.
        QTest::newRow("exponent") << "1e3"
                                  << "1000.0";
        // Forty nested arrays pass the 32-level bound of deepNestingIsRefused, so the text is kept
        // as a string instead of being parsed.
        QTest::newRow("array nested too deep")
            << QString(40, QLatin1Char('[')) + QString(40, QLatin1Char(']'))
            << "\"" + QString(40, QLatin1Char('[')) + QString(40, QLatin1Char(']')) + "\"";
    }
    void appendsDetectedValues() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        // The value is appended under an existing, empty "data" object.
        JsonText json = JsonText::parse("{\"data\":{}}");
        json.appendDetected(QStringLiteral("data"), QStringLiteral("bdbh"), value);
        const QString expected = QStringLiteral("{\"data\":{\"bdbh\":") + written + QStringLiteral("}}");
        // Newlines and spaces are stripped from the indented output, and spaces from the expected
        // text, so both compare as compact JSON.
        QCOMPARE(json.toIndentedText().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                 QString(expected).remove(QLatin1Char(' ')));
    }

    // Appending never replaces. A second "bdbh" goes after the existing members of "data", and a
    // parent that is missing ("extra") is created at the end of the root.
    void appendKeepsExistingMemberOfSameName() {
        JsonText json = JsonText::parse("{\"code\":0,\"data\":{\"bdbh\":\"old\",\"x\":1},\"tail\":2}");
        json.appendDetected(QStringLiteral("data"), QStringLiteral("bdbh"), QStringLiteral("B-2"));
        json.appendDetected(QStringLiteral("extra"), QStringLiteral("n"), QStringLiteral("1"));
        QCOMPARE(json.toIndentedText(),
                 QStringLiteral("{\n  \"code\": 0,\n  \"data\": {\n    \"bdbh\": \"old\",\n"
                                "    \"x\": 1,\n    \"bdbh\": \"B-2\"\n  },\n  \"tail\": 2,\n"
                                "  \"extra\": {\n    \"n\": 1\n  }\n}"));
        // With two members of one name, text() reads the first one.
        QCOMPARE(json.text(QStringLiteral("data.bdbh")), QStringLiteral("old"));
    }

    // redacted masks a string value as "***" in a copy, leaves a null as null and leaves the
    // original document unchanged.
    void redactsMember() {
        const JsonText json = JsonText::parse("{\"data\":{\"token\":\"abc\"},\"n\":null}");
        QCOMPARE(json.redacted(QStringLiteral("data.token")).text(QStringLiteral("data.token")),
                 QStringLiteral("***"));
        QCOMPARE(json.redacted(QStringLiteral("n")).text(QStringLiteral("n")), QStringLiteral("null"));
        QCOMPARE(json.text(QStringLiteral("data.token")), QStringLiteral("abc"));
    }
};

VELMORANT_TEST_MAIN(TestJsonText)
#include "tst_jsontext.moc"
