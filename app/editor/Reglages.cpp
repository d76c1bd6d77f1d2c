/*
 * Holds the user's settings in memory and mirrors them to the user defaults. At construction each
 * value comes from the defaults if its stored type fits, otherwise from the environment or a fixed
 * choice. Later changes go through the setters or modifierRaccourcis, which update the member,
 * notify, then write. Enumerations are stored as text, through the raw-value functions at the top.
 */
#include "app/editor/Reglages.h"

#include "app/editor/Observable.h"
#include "kit/BramwelUI/Motion.h"
#include "platform/ui/DesktopMotion.h"
#include "platform/ui/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QLocale>
#include <QSet>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace DispositionsInterface {

QList<DispositionInterface> tous()
{
    return {DispositionInterface::colonne, DispositionInterface::classique};
}

QString valeurBrute(DispositionInterface d)
{
    return d == DispositionInterface::classique ? QStringLiteral("classique") : QStringLiteral("colonne");
}

std::optional<DispositionInterface> depuisValeurBrute(const QString &valeur)
{
    // The search goes through tous() and valeurBrute(), so a new case must be added to both before
    // its stored text can be read back.
    for (DispositionInterface d : tous()) {
        if (valeurBrute(d) == valeur)
            return d;
    }
    return std::nullopt;
}

}  // namespace DispositionsInterface

namespace ApparencesInterface {

QList<ApparenceInterface> tous()
{
    return {ApparenceInterface::systeme, ApparenceInterface::claire, ApparenceInterface::sombre};
}

QString valeurBrute(ApparenceInterface a)
{
    switch (a) {
    case ApparenceInterface::claire: return QStringLiteral("claire");
    case ApparenceInterface::sombre: return QStringLiteral("sombre");
    case ApparenceInterface::systeme: break;
    }
    // Reached by systeme, and by a value outside the enumeration, so the text returned is one that
    // depuisValeurBrute can read.
    return QStringLiteral("systeme");
}

std::optional<ApparenceInterface> depuisValeurBrute(const QString &valeur)
{
    for (ApparenceInterface a : tous())
        if (valeurBrute(a) == valeur)
            return a;
    return std::nullopt;
}

// For display only: the defaults store valeurBrute, so a translated label never changes what is
// saved.
QString nom(ApparenceInterface a)
{
    switch (a) {
    case ApparenceInterface::claire: return QCoreApplication::translate("Localizable", "Claire");
    case ApparenceInterface::sombre: return QCoreApplication::translate("Localizable", "Sombre");
    case ApparenceInterface::systeme: break;
    }
    return QCoreApplication::translate("Localizable", "Comme le bureau");
}

}  // namespace ApparencesInterface

namespace {

// A stored value that converts to a Boolean: a Boolean, or the number 0 or 1.
std::optional<bool> booleen(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Other numbers fall through to no value: 1 gives true, 0 gives false, 2 gives none and
        // the caller then uses its own default. So does text such as "true".
        if (v.toLongLong() == 0 || v.toLongLong() == 1)
            return v.toLongLong() == 1;
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

Reglages::Environnement Reglages::Environnement::systeme()
{
    Environnement e;
    // The interface is French only: the defaults that depend on a language (French typography)
    // follow the interface's, whatever the system's locale says.
    e.languesPreferees = {QStringLiteral("fr-FR")};
#ifdef Q_OS_UNIX
    // getpwuid returns null when the account has no entry, and its result may be overwritten by a
    // later call, so the fields are copied into a QString at once. A GECOS entry "Nom
    // Complet,Bureau 4" gives "Nom Complet".
    if (const passwd *compte = getpwuid(getuid())) {
        if (compte->pw_gecos)
            e.nomComplet = QString::fromLocal8Bit(compte->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (e.nomComplet.isEmpty() && compte->pw_name)
            e.nomComplet = QString::fromLocal8Bit(compte->pw_name);
    }
#endif
    // Last resort, and the only source outside Unix. The name stays empty if USER is not set
    // either.
    if (e.nomComplet.isEmpty())
        e.nomComplet = qEnvironmentVariable("USER");
    // The desktop's own wish (GNOME's, GTK's or KDE's setting); the user's choice in Réglages,
    // once made, is kept in the defaults and wins over it.
    e.animationsReduites = DesktopMotion::reduced(DesktopMotion::Sources::system()).value_or(false);
    return e;
}

bool Reglages::typographieParDefaut(const QStringList &languesPreferees)
{
    // Only the first language counts: "fr-CA", "en-US" gives true, "en-US", "fr-CA" gives false.
    // The emptiness test must come first, as constFirst needs an element.
    return !languesPreferees.isEmpty() && languesPreferees.constFirst().startsWith(QLatin1String("fr"));
}

Reglages::Reglages(UserDefaults &defaults, const Environnement &environnement, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    // Members are set directly rather than through the setters, so loading neither emits nor
    // writes. A value taken from the environment is therefore worked out again at each start until
    // a setter stores one.
    const std::optional<bool> typo = booleen(defaults.object(ClesReglages::typographieFrancaise));
    m_typographieFrancaise = typo ? *typo : typographieParDefaut(environnement.languesPreferees);

    // Stored data that does not read back as a list leaves the list empty; it stays stored
    // until the list is written again.
    const QVariant donnees = defaults.object(ClesReglages::raccourcis);
    if (donnees.metaType().id() == QMetaType::QByteArray) {
        if (auto liste = Raccourci::depuisJson(donnees.toByteArray()))
            m_raccourcis = std::move(*liste);
    }

    const QVariant auteur = defaults.object(ClesReglages::auteur);
    // Only the type is tested, so an author name stored as empty text stays empty and is not
    // replaced by the account's name.
    m_auteur = auteur.metaType().id() == QMetaType::QString ? auteur.toString() : environnement.nomComplet;

    const QVariant disposition = defaults.object(ClesReglages::disposition);
    m_disposition = disposition.metaType().id() == QMetaType::QString
                            && disposition.toString() == QLatin1String("classique")
                        ? DispositionInterface::classique
                        : DispositionInterface::colonne;

    const QVariant apparence = defaults.object(ClesReglages::apparence);
    // A value of another type leaves the member's initial systeme in place; unknown text reaches
    // the same result through value_or.
    if (apparence.metaType().id() == QMetaType::QString)
        m_apparence = ApparencesInterface::depuisValeurBrute(apparence.toString()).value_or(ApparenceInterface::systeme);

    const std::optional<bool> animations = booleen(defaults.object(ClesReglages::reduireAnimations));
    m_reduireAnimations = animations ? *animations : environnement.animationsReduites;
}

Reglages &Reglages::partages()
{
    // A function-local static: built on the first call, with concurrent first calls waiting for
    // that one construction.
    static Reglages instance(UserDefaults::standard());
    return instance;
}

void Reglages::setTypographieFrancaise(bool valeur)
{
    // The write is outside the comparison on purpose: choosing the value already in force still
    // stores it, which turns a default taken from the environment into a kept choice. Directly
    // connected slots run before the write, so they should read the property, not the defaults.
    Observable::affecter(this, m_typographieFrancaise, valeur, &Reglages::typographieFrancaiseChanged);
    m_defaults.setBool(ClesReglages::typographieFrancaise, valeur);
}

void Reglages::setRaccourcis(const QList<Raccourci> &valeur)
{
    // The member must be updated first, because enregistrerRaccourcis writes m_raccourcis and not
    // the argument.
    Observable::affecter(this, m_raccourcis, valeur, &Reglages::raccourcisChanged);
    enregistrerRaccourcis();
}

void Reglages::setAuteur(const QString &valeur)
{
    Observable::affecter(this, m_auteur, valeur, &Reglages::auteurChanged);
    m_defaults.setString(ClesReglages::auteur, valeur);
}

void Reglages::setDisposition(DispositionInterface valeur)
{
    Observable::affecter(this, m_disposition, valeur, &Reglages::dispositionChanged);
    m_defaults.setString(ClesReglages::disposition, DispositionsInterface::valeurBrute(valeur));
}

void Reglages::setApparence(ApparenceInterface valeur)
{
    Observable::affecter(this, m_apparence, valeur, &Reglages::apparenceChanged);
    m_defaults.setString(ClesReglages::apparence, ApparencesInterface::valeurBrute(valeur));
}

void Reglages::setReduireAnimations(bool valeur)
{
    Observable::affecter(this, m_reduireAnimations, valeur, &Reglages::reduireAnimationsChanged);
    m_defaults.setBool(ClesReglages::reduireAnimations, valeur);
}

void Reglages::guiderAnimations() const
{
    // The installed function can outlive this object; the QPointer then becomes null and the
    // answer is false. It reads the property at each call, so later changes need no new
    // installation.
    QPointer<const Reglages> moi(this);
    BramwelUI::Motion::setReduceMotionSource([moi] { return moi && moi->reduireAnimations(); });
}

void Reglages::modifierRaccourcis(const std::function<void(QList<Raccourci> &)> &changement)
{
    // The function edits the stored list itself, so no old value is left to compare and the signal
    // is emitted unconditionally. It must not be empty: calling an empty std::function throws.
    changement(m_raccourcis);
    emit raccourcisChanged(m_raccourcis);
    enregistrerRaccourcis();
}

void Reglages::enregistrerRaccourcis()
{
    const QByteArray json = Raccourci::versJson(m_raccourcis);
    // Without bytes to store, the key is removed; the next construction then finds no byte array
    // and starts with an empty list.
    if (json.isEmpty())
        m_defaults.remove(ClesReglages::raccourcis);
    else
        m_defaults.setData(ClesReglages::raccourcis, json);
}

void Reglages::ajouterLot(LotRaccourcis lot)
{
    // Triggers alone decide what is new. If the list has "a" and the set has "a" and "b", only "b"
    // is appended, and the user's own replacement for "a" is kept.
    QSet<QString> presents;
    for (const Raccourci &r : std::as_const(m_raccourcis))
        presents.insert(r.declencheur);
    QList<Raccourci> nouveaux;
    for (Raccourci &r : LotsRaccourcis::raccourcis(lot)) {
        if (!presents.contains(r.declencheur))
            nouveaux.append(std::move(r));
    }
    modifierRaccourcis([&](QList<Raccourci> &liste) { liste.append(nouveaux); });
}

bool Reglages::lotInstalle(LotRaccourcis lot) const
{
    QSet<QString> presents;
    for (const Raccourci &r : m_raccourcis)
        presents.insert(r.declencheur);
    // A single missing trigger is enough to answer false, and ajouterLot then adds back just what
    // is missing. A set without shortcuts counts as installed.
    for (const Raccourci &r : LotsRaccourcis::raccourcis(lot)) {
        if (!presents.contains(r.declencheur))
            return false;
    }
    return true;
}

bool Reglages::lireRegleVisible(const UserDefaults &defaults)
{
    const QVariant v = defaults.object(ClesReglages::regleVisible);
    // Stricter than booleen: a stored number, even 0, is not a Boolean here and reads as true.
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : true;
}

void Reglages::ecrireRegleVisible(UserDefaults &defaults, bool visible)
{
    defaults.setBool(ClesReglages::regleVisible, visible);
}
