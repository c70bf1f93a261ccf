/*
 * Builds a viewer's automation tree: the application object owns one add-in list, holding one
 * entry named kPdfFunProgId whose object forwards display options and document calls to the
 * viewer. findPdfFun walks that tree and turns each missing step into AppError.
 */
#include "platform/spaddin.h"

#include "adapters/apperror.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"

ISPApplication::ISPApplication(TSPApplication* viewer)
    : QObject(viewer), m_viewer(viewer), m_addIns(new ISPAddIns(this)) {
    // Ownership chains through parents: the function object is reparented to its entry, the entry
    // belongs to the list and the list to the application, which the viewer owns.
    m_addIns->add(new ISPAddIn(kPdfFunProgId, new IiWebPDFFun(viewer), m_addIns));
}

ISPAddIn* ISPAddIns::Item(const QVariant& index) const {
    // Text matches names case-insensitively; any other variant is tried as a 0-based position, and
    // a miss either way throws.
    if (index.typeId() == QMetaType::QString) {
        for (ISPAddIn* item : m_items) {
            if (item->Name().compare(index.toString(), Qt::CaseInsensitive) == 0)
                return item;
        }
    } else {
        bool ok = false;
        const int position = index.toInt(&ok);
        if (ok && position >= 0 && position < m_items.size())
            return m_items.at(position);
    }
    throw AppError(QStringLiteral("找不到插件：%1").arg(index.toString()));
}

ISPAddIn::ISPAddIn(const QString& name, QObject* object, QObject* parent)
    : QObject(parent), m_name(name), m_object(object) {
    // The entry takes ownership of its object, so the object is deleted with the entry.
    object->setParent(this);
}

IiWebPDFFun::IiWebPDFFun(TSPApplication* viewer) : m_viewer(viewer) {}

void IiWebPDFFun::SetSealTool(int value) {
    m_viewer->setSealToolOffered(value != 0);
}

void IiWebPDFFun::SetZoom(int value) {
    m_viewer->setZoom(value);
}

void IiWebPDFFun::SetToolbar(int value) {
    // 0 means shown, so the value is inverted.
    m_viewer->setToolbarShown(value == 0);
}

void IiWebPDFFun::SetSealSize(int value) {
    m_viewer->setSealSizeMm(value);
}

void IiWebPDFFun::SetBackground(int value) {
    m_viewer->setBackground(value);
}

void IiWebPDFFun::SetStartPage(int value) {
    m_viewer->showStartPage(value);
}

int IiWebPDFFun::GetSealCount() {
    ISPDocument* doc = m_viewer->ActiveDocument();
    return doc ? doc->SealCount() : 0;
}

QVariant IiWebPDFFun::OpenFile(const QString& path) {
    return QVariant::fromValue<QObject*>(m_viewer->loadDocument(path));
}

void IiWebPDFFun::ShowDocument(const QVariant& document) {
    auto* doc = qobject_cast<ISPDocument*>(document.value<QObject*>());
    // Anything but a document whose parent is this viewer throws.
    if (!doc || doc->parent() != m_viewer)
        throw AppError(QStringLiteral("文档无效"));
    m_viewer->showDocument(doc);
}

IiWebPDFFun* findPdfFun(ISPApplication* application) {
    if (!application)
        throw AppError(QStringLiteral("找不到插件：%1").arg(kPdfFunProgId));
    ISPAddIn* entry = application->AddIns()->Item(QVariant(kPdfFunProgId));
    auto* fun = qobject_cast<IiWebPDFFun*>(entry->Object());
    if (!fun)
        throw AppError(QStringLiteral("找不到插件：%1").arg(kPdfFunProgId));
    return fun;
}
