/*
 * Builds name look-ups over an owner's QObject tree. ComponentIndex walks the tree once into a
 * hash and keeps the first object found for each name. ComponentNames gathers the names already
 * taken, then checks each new name in claim: it validates the name with isValidName and rejects a
 * duplicate by throwing AppError.
 */
#include "workspace/componentlookup.h"

#include "adapters/apperror.h"

#include <QObject>

ComponentIndex::ComponentIndex(const QObject* owner) {
    if (owner)
        add(owner);
}

// Same order as QObject::findChild: the direct children first, then each child's subtree.
void ComponentIndex::add(const QObject* parent) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        const QString name = child->objectName();
        // An unnamed child is never indexed, but the second loop still walks its subtree. A
        // repeated name keeps the entry found first.
        if (!name.isEmpty() && !m_byName.contains(name))
            m_byName.insert(name, child);
    }
    for (QObject* child : children)
        add(child);
}

ComponentNames::ComponentNames(const QObject* owner) {
    if (!owner)
        return;
    const QList<QObject*> all = owner->findChildren<QObject*>();
    m_taken.reserve(all.size());
    for (const QObject* object : all)
        if (!object->objectName().isEmpty())
            m_taken.insert(object->objectName());
}

bool ComponentNames::isValidName(const QString& name) {
    if (name.isEmpty())
        return true;
    const QChar first = name.front();
    // Example: "_a1" passes, "1a" fails on its first character and "a-b" fails on the hyphen.
    // Letters and digits are judged by QChar, so non-ASCII letters pass.
    if (!first.isLetter() && first != QLatin1Char('_'))
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

void ComponentNames::claim(const QString& name) {
    if (!isValidName(name))
        throw AppError(QStringLiteral("“") + name + QStringLiteral("”不是有效的组件名"));
    // An empty name passed isValidName and returns here, before the taken check, so it is never
    // recorded.
    if (name.isEmpty())
        return;
    if (m_taken.contains(name))
        throw AppError(QStringLiteral("名为“") + name + QStringLiteral("”的组件已经存在"));
    m_taken.insert(name);
}
