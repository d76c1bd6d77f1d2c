#include "app/shell/Apparence.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitColor.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

Apparence *installee = nullptr;

const QString servicePortail = QStringLiteral("org.freedesktop.portal.Desktop");
const QString cheminPortail = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interfaceReglages = QStringLiteral("org.freedesktop.portal.Settings");
const QString espaceApparence = QStringLiteral("org.freedesktop.appearance");
const QString cleSchema = QStringLiteral("color-scheme");

// The portal's "color-scheme": 1 prefers dark, 2 prefers light, 0 (or anything else) has no
// preference. Its answer to Read comes wrapped in one variant more than its signal's.
std::optional<bool> lirePreference(QVariant v)
{
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint valeur = v.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (valeur == 1)
        return true;
    if (valeur == 2)
        return false;
    return std::nullopt;
}

// Receives the portal's SettingChanged signal (a slot by name, as QtDBus connects them).
class EcouteurPortail : public QObject {
    Q_OBJECT
public:
    explicit EcouteurPortail(Apparence *apparence) : QObject(apparence), m_apparence(apparence) {}

public slots:
    void surChangement(const QString &espace, const QString &cle, const QDBusVariant &valeur)
    {
        if (espace == espaceApparence && cle == cleSchema)
            m_apparence->setPreferencePortail(lirePreference(valeur.variant()));
    }

private:
    Apparence *m_apparence;
};

} // namespace

Apparence::Apparence(Reglages &reglages) : m_reglages(reglages)
{
    connect(&reglages, &Reglages::apparenceChanged, this, &Apparence::actualiser);
    // A change of the desktop's palette reaches the application object.
    qApp->installEventFilter(this);
    ecouterPortail();
}

void Apparence::installer(Reglages &reglages)
{
    delete installee;
    installee = new Apparence(reglages);
    installee->setParent(qApp);
    installee->actualiser();
}

Apparence *Apparence::instance() { return installee; }

bool Apparence::bureauSombre() const
{
    if (m_portail)
        return *m_portail;
    return BramwelUI::Appearance::isDark(QGuiApplication::palette());
}

bool Apparence::sombre() const
{
    switch (m_reglages.apparence()) {
    case ApparenceInterface::claire: return false;
    case ApparenceInterface::sombre: return true;
    case ApparenceInterface::systeme: break;
    }
    return bureauSombre();
}

void Apparence::setPreferencePortail(std::optional<bool> sombre)
{
    m_portail = sombre;
    actualiser();
}

void Apparence::actualiser()
{
    BramwelUI::Appearance::setCurrent(sombre());
}

bool Apparence::habillable(const QWidget *fenetre)
{
    using namespace BramwelUI::Appearance::detail;
    if (!fenetre || !fenetre->isWindow())
        return false;
    // A window that has its look already (themedRoot) keeps it.
    if (fenetre->property(followsProperty).isValid() || fenetre->property(fixedProperty).isValid())
        return false;
    // What Qt draws on its own: menus (context menus and submenus too), dialogs (message boxes,
    // file dialogs) and the lists of combo boxes.
    return qobject_cast<const QMenu *>(fenetre) || qobject_cast<const QDialog *>(fenetre)
           || fenetre->inherits("QComboBoxPrivateContainer");
}

bool Apparence::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == qApp && (evenement->type() == QEvent::ApplicationPaletteChange || evenement->type() == QEvent::ThemeChange))
        actualiser();
    // The windows Qt makes (menus, dialogs) take the palette of the application, which stays the
    // desktop's: they take the app's look instead before they first show, and then follow it as
    // the app's own windows do.
    if (evenement->type() == QEvent::Polish || evenement->type() == QEvent::Show) {
        auto *fenetre = qobject_cast<QWidget *>(objet);
        if (habillable(fenetre))
            BramwelUI::themedRoot(fenetre, 13);
    }
    return QObject::eventFilter(objet, evenement);
}

void Apparence::ecouterPortail()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *ecouteur = new EcouteurPortail(this);
    bus.connect(servicePortail, cheminPortail, interfaceReglages, QStringLiteral("SettingChanged"), ecouteur,
                SLOT(surChangement(QString, QString, QDBusVariant)));
    // Asked without waiting: the windows show in the palette's look until the answer comes.
    QDBusMessage lecture = QDBusMessage::createMethodCall(servicePortail, cheminPortail, interfaceReglages,
                                                          QStringLiteral("Read"));
    lecture << espaceApparence << cleSchema;
    auto *attente = new QDBusPendingCallWatcher(bus.asyncCall(lecture, 3000), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QVariant> reponse = *w;
        if (reponse.isValid())
            setPreferencePortail(lirePreference(reponse.value()));
    });
}

#include "Apparence.moc"
