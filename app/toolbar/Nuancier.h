#pragma once
// The named colour palettes of every colour picker, the rule that tells which swatch shows the
// current colour, and the bridge to the system colour dialog behind every "Autres couleurs…".
//
//   for (const auto &rangee : Nuancier::principal())
//       for (const Nuancier::Teinte &t : rangee) … t.nom, t.couleur …
//   bool marque = memeCouleur(editeur->couleurTexte(), t.couleur);
//   NuancierMac::partage().ouvrir(actuelle, [](const QColor &c) { … }, editeur);
//
// Main thread.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QColorDialog;

namespace Nuancier {

// One named colour of a palette: the name looked up in the string table when the palette is
// built, the colour in sRGB with alpha 1.
struct Teinte {
    QString nom;
    QColor couleur;
};
using Rangee = QList<Teinte>;

// Three rows of ten colours.
const QList<Rangee> &principal();
// A row of ten pale tints, then the three rows of principal().
const QList<Rangee> &fonds();
// One row of seven highlighter colours.
const QList<Rangee> &surligneurs();

} // namespace Nuancier

// True when both are none, or both are colours whose red, green and blue (0…1, sRGB) each
// differ by less than 0.01; alpha is not compared. An invalid colour matches nothing.
bool memeCouleur(const std::optional<QColor> &a, const std::optional<QColor> &b);

// The one colour dialog of the process, serving the grid that opened it last. The dialog reports
// a colour when the user completes a choice (OK), never while dragging; the action stays
// installed, so each later choice in the same dialog goes to the same grid, until another grid
// opens it. An action given a guard object is dropped when that object goes away (a window
// closed meanwhile): a later choice then reaches no one.
class NuancierMac : public QObject {
    Q_OBJECT
public:
    static NuancierMac &partage();

    // Presets the dialog to couleur (when given) without reporting it, installs action and
    // brings the dialog to the front.
    void ouvrir(const std::optional<QColor> &couleur, std::function<void(const QColor &)> action,
                QObject *garde = nullptr);
    // What the dialog calls when the user has chosen: the colour in sRGB to the action, when
    // there is one and the colour converts.
    void changer(const QColor &couleur);

    // The dialog (made on first use).
    QColorDialog *panneau();
    bool aUneAction() const { return bool(m_action); }

private:
    NuancierMac() = default;
    std::function<void(const QColor &)> m_action;
    QPointer<QObject> m_garde;
    bool m_gardee = false;
    QPointer<QColorDialog> m_panneau;
};
