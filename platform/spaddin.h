#pragma once

#include <QObject>
#include <QVariant>

class TSPApplication;
class ISPAddIn;
class ISPAddIns;

// The name under which the viewer's document add-in is registered.
inline const QString kPdfFunProgId = QStringLiteral("KingGrid.iWebPDFFun");

// The viewer's application object, reported by the control once it exists.
class ISPApplication : public QObject {
    Q_OBJECT
public:
    explicit ISPApplication(TSPApplication* viewer);
    ISPAddIns* AddIns() const { return m_addIns; }
    TSPApplication* viewer() const { return m_viewer; }

private:
    TSPApplication* m_viewer;
    ISPAddIns* m_addIns;
};

// The add-ins of an application object.
class ISPAddIns : public QObject {
    Q_OBJECT
public:
    explicit ISPAddIns(QObject* parent) : QObject(parent) {}
    void add(ISPAddIn* addIn) { m_items.append(addIn); }
    int Count() const { return int(m_items.size()); }
    // By name (text) or 0-based position; throws AppError when there is no such add-in.
    ISPAddIn* Item(const QVariant& index) const;

private:
    QList<ISPAddIn*> m_items;
};

class ISPAddIn : public QObject {
    Q_OBJECT
public:
    ISPAddIn(const QString& name, QObject* object, QObject* parent);
    QString Name() const { return m_name; }
    // The add-in's automation object.
    QObject* Object() const { return m_object; }

private:
    QString m_name;
    QObject* m_object;
};

// The document add-in of a viewer: display options, the seal count, and its own way to open files.
class IiWebPDFFun : public QObject {
    Q_OBJECT
public:
    explicit IiWebPDFFun(TSPApplication* viewer);

    // Display options. 0 is the usual setting of each.
    // Seal tool: 0 not offered, otherwise offered.
    void SetSealTool(int value);
    // Zoom: 0 page width, 1 whole page, 10 or more a fixed zoom in percent.
    void SetZoom(int value);
    // Tool bar: 0 shown, otherwise hidden.
    void SetToolbar(int value);
    // Edge length of a placed seal in millimetres; 0 the standard 40 mm.
    void SetSealSize(int value);
    // Colour around the page ($BBGGRR); 0 the standard grey.
    void SetBackground(int value);
    // Page to show: 1 or more that page, otherwise the first page.
    void SetStartPage(int value);

    // Seals in the shown document, saved and placed; 0 without a document.
    int GetSealCount();

    // Opens a file without showing it; the result is handed to ShowDocument.
    QVariant OpenFile(const QString& path);
    // Shows a document that OpenFile returned, in place of the one shown.
    void ShowDocument(const QVariant& document);

private:
    TSPApplication* m_viewer;
};

// The add-in lookup: the application's add-in list, the entry of the document add-in, its object.
// Throws AppError when one of the steps finds nothing.
IiWebPDFFun* findPdfFun(ISPApplication* application);
