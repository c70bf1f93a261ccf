#pragma once

// Finding the main window's components by name. A component "owned" by the main window is any
// QObject below it; names are unique among them.

#include <QHash>
#include <QSet>
#include <QString>

class QObject;

// A snapshot of the owner's named descendants for many look-ups in a row. Finds what
// owner->findChild<QObject*>(name) finds, without walking the tree for every name.
class ComponentIndex {
public:
    explicit ComponentIndex(const QObject* owner);
    QObject* find(const QString& name) const { return m_byName.value(name); }

private:
    void add(const QObject* parent);
    QHash<QString, QObject*> m_byName;
};

// The names taken below the owner while a form is built: every name given to a new component is
// checked and claimed here, so that a clash stops the build at that component.
class ComponentNames {
public:
    explicit ComponentNames(const QObject* owner);
    // Throws AppError when the name is taken or no valid component name; an empty name is allowed
    // and never taken.
    void claim(const QString& name);

    static bool isValidName(const QString& name);

private:
    QSet<QString> m_taken;
};
