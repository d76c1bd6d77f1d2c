#pragma once
// Shows or hides a control of a bar with the entrance and exit of contextual items: the item
// grows from nearly nothing about its centre while it fades in, and shrinks and fades out the
// same way. The item's shown or hidden state changes at once (the layout and callers see the
// new state straight away); only the drawing follows the motion, on kit time
// (Motion::quick, or the short ease-out when the user asked for reduced motion).
// Without a visible window nothing moves.
//
//   Apparition::basculer(menuTableau, editeur->dansTableau());
//
// Main thread.

class QWidget;

namespace Apparition {

// Smallest scale of an item that enters or leaves.
inline constexpr double EchelleMin = 0.00001;

void basculer(QWidget *w, bool visible);

} // namespace Apparition
