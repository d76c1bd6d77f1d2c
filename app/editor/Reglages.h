#pragma once
// The settings of the process: French typography while typing, the typing shortcuts, the
// author name of comments and tracked changes, and the layout of the document window. Each
// property is observable (Observable.h: its signal fires only on an actual change) and is
// written to the user defaults on every assignment, so the settings survive a restart with
// no explicit save. The defaults are read once, by the constructor, and never written by it.
//
//   Reglages &r = Reglages::partages();
//   QObject::connect(&r, &Reglages::dispositionChanged, vue, [&] { … r.disposition() … });
//   r.ajouterLot(LotRaccourcis::fleches);
//
// Keys: "typographieFrancaise" (Bool), "raccourcis" (Data: UTF-8 JSON of the list), "auteur"
// (String), "disposition" (String "colonne" or "classique"), "apparence" (String "systeme",
// "claire" or "sombre"; anything else reads as "systeme"), "reduireAnimations" (Bool: springs
// and slides of the whole interface become a short fade; the UI kit reads it through
// guiderAnimations()). The editor's ruler setting lives
// beside them under "regleVisible" (lireRegleVisible / ecrireRegleVisible).
//
// Everything runs on the main thread; only the making of the shared instance is guarded.

#include "app/layout/Raccourci.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class UserDefaults;

// The layout of the document window.
enum class DispositionInterface {
    colonne,    // large-icon toolbar on top and a settings column on the right (the default)
    classique,  // classic formatting bar above the pages
};

namespace DispositionsInterface {
// Both cases, in their order.
QList<DispositionInterface> tous();
// "colonne" or "classique".
QString valeurBrute(DispositionInterface d);
// The case of a raw value (exact match); none for any other text.
std::optional<DispositionInterface> depuisValeurBrute(const QString &valeur);
}  // namespace DispositionsInterface

// The appearance of the windows.
enum class ApparenceInterface {
    systeme,  // the desktop's light or dark colours, followed as they change (the default)
    claire,   // always light
    sombre,   // always dark
};

namespace ApparencesInterface {
// The three cases, in their order.
QList<ApparenceInterface> tous();
// "systeme", "claire" or "sombre".
QString valeurBrute(ApparenceInterface a);
// The case of a raw value (exact match); none for any other text.
std::optional<ApparenceInterface> depuisValeurBrute(const QString &valeur);
// The French label of the settings window: "Comme le bureau", "Claire", "Sombre".
QString nom(ApparenceInterface a);
}  // namespace ApparencesInterface

namespace ClesReglages {
inline const QString regleVisible = QStringLiteral("regleVisible");
inline const QString typographieFrancaise = QStringLiteral("typographieFrancaise");
inline const QString raccourcis = QStringLiteral("raccourcis");
inline const QString auteur = QStringLiteral("auteur");
inline const QString disposition = QStringLiteral("disposition");
inline const QString apparence = QStringLiteral("apparence");
inline const QString reduireAnimations = QStringLiteral("reduireAnimations");
}  // namespace ClesReglages

class Reglages : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool typographieFrancaise READ typographieFrancaise WRITE setTypographieFrancaise NOTIFY
                   typographieFrancaiseChanged)
    Q_PROPERTY(QList<Raccourci> raccourcis READ raccourcis WRITE setRaccourcis NOTIFY raccourcisChanged)
    Q_PROPERTY(QString auteur READ auteur WRITE setAuteur NOTIFY auteurChanged)
    Q_PROPERTY(DispositionInterface disposition READ disposition WRITE setDisposition NOTIFY dispositionChanged)
    Q_PROPERTY(ApparenceInterface apparence READ apparence WRITE setApparence NOTIFY apparenceChanged)
    Q_PROPERTY(bool reduireAnimations READ reduireAnimations WRITE setReduireAnimations NOTIFY reduireAnimationsChanged)

public:
    // What the settings take from the system when the defaults hold nothing usable.
    struct Environnement {
        QStringList languesPreferees;  // the user's preferred languages, first first ("fr-CA", "en-US")
        QString nomComplet;            // the user's full name
        bool animationsReduites = false;  // the desktop asks for less motion

        // This machine's: the interface's language (French, whatever the system's locale), the
        // first field of the account's GECOS entry, else the login name, and the desktop's own
        // wish for less motion (GNOME's, GTK's or KDE's setting: DesktopMotion).
        static Environnement systeme();
    };

    // Reads the four settings from defaults, which must outlive this object.
    explicit Reglages(UserDefaults &defaults, const Environnement &environnement = Environnement::systeme(),
                      QObject *parent = nullptr);

    // The one shared instance of the process, on the standard user defaults, made on first use.
    static Reglages &partages();

    bool typographieFrancaise() const { return m_typographieFrancaise; }
    const QList<Raccourci> &raccourcis() const { return m_raccourcis; }
    const QString &auteur() const { return m_auteur; }
    DispositionInterface disposition() const { return m_disposition; }
    ApparenceInterface apparence() const { return m_apparence; }
    bool reduireAnimations() const { return m_reduireAnimations; }

    // Every assignment writes the defaults; the signal fires only when the value changed.
    void setTypographieFrancaise(bool valeur);
    void setRaccourcis(const QList<Raccourci> &valeur);
    void setAuteur(const QString &valeur);
    void setDisposition(DispositionInterface valeur);
    void setApparence(ApparenceInterface valeur);
    void setReduireAnimations(bool valeur);

    // Makes the UI kit's reduce-motion setting this object's (the app does it for the shared
    // instance as it starts).
    void guiderAnimations() const;

    // An in-place change of the list (add, remove, edit one field): always notifies and
    // writes the whole list, as the settings window's edits do.
    void modifierRaccourcis(const std::function<void(QList<Raccourci> &)> &changement);
    // Writes the list as JSON under "raccourcis".
    void enregistrerRaccourcis();

    // Appends the shortcuts of a ready-made set whose triggers are not in the list yet (in
    // their order), in one in-place change, which notifies and writes even when none is new.
    void ajouterLot(LotRaccourcis lot);
    // Every trigger of the set is among the list's triggers (replacements are not compared).
    bool lotInstalle(LotRaccourcis lot) const;

    // The ruler setting of the document windows: the Boolean stored under "regleVisible";
    // true when there is none or it is not a Boolean.
    static bool lireRegleVisible(const UserDefaults &defaults);
    static void ecrireRegleVisible(UserDefaults &defaults, bool visible);

    // The language rule: the first preferred language begins with "fr".
    static bool typographieParDefaut(const QStringList &languesPreferees);

signals:
    void typographieFrancaiseChanged(bool typographieFrancaise);
    void raccourcisChanged(const QList<Raccourci> &raccourcis);
    void auteurChanged(const QString &auteur);
    void dispositionChanged(DispositionInterface disposition);
    void apparenceChanged(ApparenceInterface apparence);
    void reduireAnimationsChanged(bool reduireAnimations);

private:
    UserDefaults &m_defaults;
    bool m_typographieFrancaise = false;
    QList<Raccourci> m_raccourcis;
    QString m_auteur;
    DispositionInterface m_disposition = DispositionInterface::colonne;
    ApparenceInterface m_apparence = ApparenceInterface::systeme;
    bool m_reduireAnimations = false;
};
