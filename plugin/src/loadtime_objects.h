#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace plugin {

// One object that start-up creates and LibExit releases, kept in its
// library-wide variable in between.
struct LoadTimeObject {
    QString name;
    std::function<QObject *(QWidget *owner)> create;   // creates it and sets the variable
    std::function<QObject *()> take;                  // clears the variable, returns the object
};

// Entry for an object of class T kept in `variable`; T's constructor takes
// its owner.
template <typename T>
LoadTimeObject loadTimeObject(const QString &name, T *&variable)
{
    return {name,
            [&variable](QWidget *owner) -> QObject * {
                variable = new T(owner);
                return variable;
            },
            [&variable]() -> QObject * {
                T *object = variable;
                variable = nullptr;
                return object;
            }};
}

// The load-time objects in creation order (release order too).
const std::vector<LoadTimeObject> &loadTimeObjects();

} // namespace plugin
