#pragma once
// The one pattern of every observable property of the editor (Reglages, Editeur, …): a
// Q_PROPERTY with a NOTIFY signal, and a setter that stores through Observable::affecter,
// which emits the signal only when the new value differs from the stored one. Views bind to
// any of them the same way (connect to the signal, read the property). Side effects that must
// run on every assignment (writing a user default) go after the call, not inside it.
//
//   Q_PROPERTY(bool gras READ gras WRITE setGras NOTIFY grasChanged)
//   void setGras(bool v) { Observable::affecter(this, m_gras, v, &Editeur::grasChanged); }
//   signals: void grasChanged(bool gras);      // or void grasChanged();
//
// Values compare with ==: numbers, Booleans, strings, optionals, enumerations, UUIDs, URLs,
// colours (QColor equality) and lists element by element.

#include <type_traits>
#include <utility>

namespace Observable {

// Stores valeur into stocke and emits signal (with the new value, or without argument) when it
// changed; returns whether it changed.
template <class Objet, class T, class U, class Signal>
bool affecter(Objet *objet, T &stocke, U &&valeur, Signal signal)
{
    if (stocke == valeur)
        return false;
    stocke = std::forward<U>(valeur);
    if constexpr (std::is_invocable_v<Signal, Objet *, const T &>)
        (objet->*signal)(stocke);
    else
        (objet->*signal)();
    return true;
}

} // namespace Observable
