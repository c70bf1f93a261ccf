/*
 * Tests the style pass: loadUIColors reads colour settings from an ini file into the global
 * rUIColors, and SetComponentStyle walks a widget tree and applies them. Cases cover the loaded
 * values, defaults for keys left out, the accepted number forms, the choice of settings by class
 * and Tag, and what reaches the screen, checked in grabbed pixels. Each test writes its own ini
 * before building widgets, since the pass reads the globals at that moment.
 */
#include "platform/components.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"
#include "ui/uicolors.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>

namespace {
// A TPanel subclass with nothing added; the pass leaves it as it is because its class differs, yet
// still visits the widgets inside it.
class DerivedPanel : public TPanel {
    Q_OBJECT
public:
    using TPanel::TPanel;
};
} // namespace

class TestStylePass : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every call overwrites the same Velmorant.ini, so a test sees only the keys it wrote itself.
    void loadColours(const QByteArray& bytes) {
        loadUIColors(writeTestFile(dir.filePath(QStringLiteral("Velmorant.ini")), bytes));
    }

private Q_SLOTS:
    // rUIColors is global, so loading a missing file must reset it: each checked field reads zero,
    // not the defaults that an existing file without the key gives.
    void missingFileLeavesEveryValueZero() {
        loadUIColors(dir.filePath("absent.ini"));
        QCOMPARE(rUIColors.ButtonTag[0].defaultcolour, 0);
        QCOMPARE(rUIColors.ButtonTag[2].ShapeCornerRadius, 0);
        QCOMPARE(rUIColors.HeaderColor, 0);
    }

    void oneKeyChangedOthersTakeTheirDefaults() {
        // Only one key of one section is set, so defaults apply key by key: ButtonTag2's font
        // colour and all other sections keep theirs.
        loadColours("[ButtonTag2]\ndefaultcolour=65280\n");
        QCOMPARE(rUIColors.ButtonTag[2].defaultcolour, 65280);
        QCOMPARE(rUIColors.ButtonTag[0].defaultcolour, 10923587);
        QCOMPARE(rUIColors.ButtonTag[1].defaultFontcolour, 10923587);
        QCOMPARE(rUIColors.ButtonTag[2].defaultFontcolour, 16777215);
        QCOMPARE(rUIColors.ButtonTag3Radius, 5);
        QCOMPARE(rUIColors.SelectionColor, 12765546);
        QCOMPARE(rUIColors.HeaderTextColor, 16777215);
    }

    void valueForms_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("65280") << 65280;
        QTest::newRow("0x") << QByteArray("0xFF00") << 65280;
        // A leading $ marks hex too: $FF gives 255.
        QTest::newRow("dollar") << QByteArray("$FF") << 255;
        // A word is accepted as well; red gives 12765546, the same value as the default selection
        // colour above.
        QTest::newRow("word") << QByteArray("red") << 12765546;
    }
    void valueForms() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // Section and key are written in other letter cases than the other tests use, so the
        // lookup must ignore case.
        loadColours("[buttontag0]\nMOVECOLOUR=" + value + "\n");
        QCOMPARE(rUIColors.ButtonTag[0].movecolour, expected);
    }

    void buttonsTakeTheColoursOfTheirTag() {
        loadColours("[ButtonTag2]\ndefaultcolour=65280\n");
        QWidget window;
        auto* primary = new TscGPButton(&window, "a");
        auto* destructive = new TscGPButton(&window, "b");
        // Tag picks the colour set: the default Tag 0 takes ButtonTag0, Tag 2 takes ButtonTag2
        // with its 65280, Tag 3 becomes white on a transparent background, and Tag 5 keeps the 123
        // it was given.
        destructive->Tag = 2;
        auto* section = new TscGPButton(&window, "c");
        section->Tag = 3;
        section->Options.NormalColor = 255;
        auto* other = new TscGPButton(&window, "d");
        other->Tag = 5;
        other->Options.NormalColor = 123;
        SetComponentStyle(&window);

        QCOMPARE(primary->Options.NormalColor, 10923587);
        QCOMPARE(primary->Options.HotColor, 12765546);
        QCOMPARE(primary->Options.ShapeCornerRadius, 5);
        QCOMPARE(destructive->Options.NormalColor, 65280);
        QCOMPARE(section->Options.NormalColor, TColor::clWhite);
        QVERIFY(section->TransparentBackground);
        QCOMPARE(other->Options.NormalColor, 123);
        // Shape, hot frame and pressed colour are set for every tag, including the Tag 5 button
        // whose fill is left alone.
        for (auto* b : {primary, destructive, section, other}) {
            QCOMPARE(b->Options.ShapeStyle, TscGPButton::scgpRoundedRect);
            QCOMPARE(b->Options.FrameHotColor, TColor::accent);
            QCOMPARE(b->Options.PressedColor, TColor::accent);
        }
        // The colours reach the screen: the button's face shows its normal fill.
        primary->resize(100, 40);
        // Grabbing renders the button; (50,20) is the middle of its 100 by 40 face, away from the
        // rounded corners.
        const QImage face = primary->grab().toImage();
        QCOMPARE(face.pixelColor(50, 20), TColor::toQColor(10923587));
    }

    void exactClassNamesOnlyButOwnedComponentsAreStillVisited() {
        loadColours("");
        QWidget window;
        // panel is a plain TPanel and gets no bevel and a white fill; derived keeps the raised
        // bevel and face colour; inner and edit, below derived, are styled all the same.
        auto* panel = new TPanel(&window, "pnl");
        auto* derived = new DerivedPanel(&window, "derived");
        auto* inner = new TPanel(derived, "inner");
        auto* edit = new TscGPEdit(inner, "edt");
        SetComponentStyle(&window);
        QCOMPARE(panel->bevelOuter(), TPanel::bvNone);
        QCOMPARE(panel->color(), TColor::clWhite);
        QCOMPARE(derived->bevelOuter(), TPanel::bvRaised);
        QCOMPARE(derived->color(), TColor::clBtnFace);
        QCOMPARE(inner->color(), TColor::clWhite);
        QCOMPARE(edit->height(), 40);
        QCOMPARE(edit->font().family(), QStringLiteral("微软雅黑"));
        QCOMPARE(edit->font().pointSize(), 12);
    }

    // The inputs' rounded look as it reaches the screen: face-coloured fill with the text below the
    // edit's top padding, corners showing the form behind them, and a border in the face colour that
    // turns accent while the input has the focus or the mouse.
    void inputsShowTheRoundedLookAndTheAccentFrameWhenFocused() {
        loadColours("");
        QWidget window;
        // A white form behind the inputs, so a corner pixel outside the rounded shape reads white
        // rather than the face colour.
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        auto* edit = new TscGPEdit(&window, "edt");
        auto* memo = new TscGPMemo(&window, "mmo");
        auto* other = new TscGPEdit(&window, "other");
        edit->setText(QStringLiteral("一一一一"));
        SetComponentStyle(&window);
        edit->setGeometry(10, 10, 300, 40);
        memo->setGeometry(10, 60, 300, 100);
        other->setGeometry(10, 170, 300, 40);
        window.resize(320, 220);
        window.show();
        window.activateWindow();
        // Focus can only move inside an active window, so the checks below wait for activation
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QColor face = TColor::toQColor(TColor::clBtnFace);
        const QColor accent = TColor::toQColor(TColor::accent);
        // Grabs the window over the input's rectangle, so the form showing through the rounded
        // corners is included.
        const auto pixelAt = [&](QWidget* input, int x, int y) {
            return window.grab(input->geometry()).toImage().pixelColor(x, y);
        };
        for (QWidget* input : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
            // Focus goes to the third input first so each input starts unfocused: (0,0) lies
            // outside the rounding, the edge midpoints are the face-coloured border, and (3,3) is
            // inside the fill.
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
            const QString name = input->objectName();
            QCOMPARE(pixelAt(input, 0, 0), QColor(Qt::white));
            QCOMPARE(pixelAt(input, input->width() / 2, 0), face);
            QCOMPARE(pixelAt(input, 0, input->height() / 2), face);
            QCOMPARE(pixelAt(input, 3, 3), face);
            input->setFocus();
            QTRY_VERIFY(input->hasFocus());
            QCOMPARE(pixelAt(input, input->width() / 2, 0), accent);
            QCOMPARE(pixelAt(input, 0, input->height() / 2), accent);
            QCOMPARE(pixelAt(input, 0, 0), QColor(Qt::white));
            // Under the mouse the border is accent too, unless the input is disabled.
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
            // Setting WA_UnderMouse by hand stands for a hover without moving a real mouse;
            // disabling the input then returns the border to the face colour.
            input->setAttribute(Qt::WA_UnderMouse);
            QCOMPARE(pixelAt(input, input->width() / 2, 0), accent);
            input->setEnabled(false);
            QCOMPARE(pixelAt(input, input->width() / 2, 0), face);
            input->setEnabled(true);
            input->setAttribute(Qt::WA_UnderMouse, false);
        }
        // The edit's text starts below its 8-pixel top padding: nothing but face above it.
        const QImage text = window.grab(edit->geometry()).toImage();
        // Scans rows from 1 and columns 4 to 99 for the first pixel darker than mid-lightness; the
        // text must start at row 10 or lower.
        int firstInk = -1;
        for (int y = 1; y < text.height() - 1 && firstInk < 0; ++y)
            for (int x = 4; x < 100 && firstInk < 0; ++x)
                if (text.pixelColor(x, y).lightness() < 128)
                    firstInk = y;
        QVERIFY2(firstInk > 9, qPrintable(QString::number(firstInk)));
    }

    // Thousands of inputs share their look: no style sheet of their own (each would carry its own
    // rule caches), one style object per kind of input.
    void inputsOfOneKindShareOneStyleWithoutStyleSheets() {
        loadColours("");
        QWidget window;
        auto* edit1 = new TscGPEdit(&window, "e1");
        auto* edit2 = new TscGPEdit(&window, "e2");
        auto* memo1 = new TscGPMemo(&window, "m1");
        auto* memo2 = new TscGPMemo(&window, "m2");
        SetComponentStyle(&window);
        for (QWidget* input : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2),
                               static_cast<QWidget*>(memo1), static_cast<QWidget*>(memo2)})
            QVERIFY(input->styleSheet().isEmpty());
        // Inputs of one kind share one style object, which differs between kinds and from the
        // application's, so the pass installs styles of its own.
        QCOMPARE(edit1->style(), edit2->style());
        QCOMPARE(memo1->style(), memo2->style());
        QVERIFY(edit1->style() != memo1->style());
        QVERIFY(edit1->style() != QApplication::style());
    }

    void gridViewsByTag() {
        loadColours("[DBTableView]\nHeaderColor=255\n");
        QWidget window;
        auto* grid = new TcxGrid(&window, "grid");
        // The view carries Tag 1; the HeaderColor 255 from the file must show up as a colour name
        // in its style sheet, next to the row height, alternating rows and hidden grid.
        auto* view = new TcxGridDBTableView(nullptr, "view");
        view->Tag = 1;
        grid->setView(view);
        SetComponentStyle(&window);
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 40);
        QVERIFY(view->alternatingRowColors());
        QVERIFY(!view->showGrid());
        QVERIFY(view->styleSheet().contains(TColor::toQColor(255).name()));
        QCOMPARE(grid->font().pointSize(), 12);
    }
};

VELMORANT_TEST_MAIN(TestStylePass)
#include "tst_stylepass.moc"
