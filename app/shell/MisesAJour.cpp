/*
 * Looks for a newer version of the app in a signed JSON feed and tells the user about it. The
 * version, public key and feed address come from a resource file; demarrer() checks at once and
 * then on a timer, while rechercher() checks on request, and both go through verifier(). It
 * fetches the feed asynchronously and terminer() hands the bytes to lireFlux(), which reads the
 * offer only after its signature matches m_cle. Results go out as signals, and message boxes are
 * added only when m_informer is set.
 */
#include "app/shell/MisesAJour.h"

#include "app/shell/Ressources.h"
#include "kit/BramwelUI/ButtonStyles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVersionNumber>

#include <sodium.h>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("MisesAJour", francais);
}

// A key text containing this marker is treated by clePublique() as no key at all.
const QString Espace = QStringLiteral("A_GENERER");

// Strict base64 (the standard alphabet, with its padding): anything else is refused.
std::optional<QByteArray> base64(const QJsonValue &v)
{
    // Characters outside Latin-1 become '?' in toLatin1(), which the strict decoding then refuses.
    // An empty string decodes to empty bytes, so callers check the size themselves.
    if (!v.isString())
        return std::nullopt;
    const auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

void initialiserSodium()
{
    // The static makes sodium_init() run once, at the first signature check; it returns 1, not an
    // error, if the library was already initialised.
    static const bool pret = sodium_init() >= 0;
    Q_UNUSED(pret);
}

} // namespace

MisesAJour::MisesAJour(Info info, QObject *parent) : QObject(parent), m_info(std::move(info))
{
    m_minuteur.setInterval(Intervalle);
    connect(&m_minuteur, &QTimer::timeout, this, [this] { verifier(false); });
}

MisesAJour::~MisesAJour() = default;

MisesAJour &MisesAJour::partage()
{
    static MisesAJour *p = new MisesAJour(infoApplication());  // never released
    return *p;
}

MisesAJour::Info MisesAJour::infoApplication()
{
    initialiserRessourcesShell();
    Info info;
    QFile f(QStringLiteral(":/velmora/Info.json"));
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    info.version = o.value(QStringLiteral("version")).toString();
    // Kept as a variant so that clePublique() still sees the JSON type and can refuse a key that
    // isn't a string.
    if (o.contains(QStringLiteral("clePubliqueMisesAJour")))
        info.cle = o.value(QStringLiteral("clePubliqueMisesAJour")).toVariant();
    info.flux = QUrl(o.value(QStringLiteral("fluxMisesAJour")).toString());
    return info;
}

std::optional<QByteArray> MisesAJour::clePublique(const QVariant &entree)
{
    if (entree.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString t = entree.toString();
    if (t.contains(Espace))
        return std::nullopt;
    // Trimmed first because the strict decoding would refuse a trailing newline. A valid key is 32
    // bytes, that is 44 base64 characters with padding.
    const auto cle = base64(QJsonValue(t.trimmed()));
    if (!cle || cle->size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return cle;
}

bool MisesAJour::adresseAcceptee(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString schema = url.scheme().toLower();
    if (schema == QStringLiteral("https"))
        return true;
    if (schema != QStringLiteral("http"))
        return false;
    const QHostAddress adresse(url.host());
    return url.host().toLower() == QStringLiteral("localhost") || (!adresse.isNull() && adresse.isLoopback());
}

// The feed is an envelope of two base64 strings, "contenu" and "signature" (64 bytes once
// decoded). The signature covers the decoded bytes of "contenu", not its base64 text, so whoever
// produces the feed must sign those exact bytes. Any failure gives nothing, without saying which
// step refused.
std::optional<MisesAJour::Offre> MisesAJour::lireFlux(const QByteArray &flux, const QByteArray &cle)
{
    if (flux.size() > TailleMaxFlux || cle.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    QJsonParseError erreur;
    const QJsonDocument enveloppe = QJsonDocument::fromJson(flux, &erreur);
    if (erreur.error != QJsonParseError::NoError || !enveloppe.isObject())
        return std::nullopt;
    const auto contenu = base64(enveloppe.object().value(QStringLiteral("contenu")));
    const auto signature = base64(enveloppe.object().value(QStringLiteral("signature")));
    if (!contenu || !signature || signature->size() != crypto_sign_BYTES)
        return std::nullopt;
    initialiserSodium();
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                    reinterpret_cast<const unsigned char *>(contenu->constData()),
                                    static_cast<unsigned long long>(contenu->size()),
                                    reinterpret_cast<const unsigned char *>(cle.constData()))
        != 0)
        return std::nullopt;

    // Signed: now it may be read.
    const QJsonDocument d = QJsonDocument::fromJson(*contenu, &erreur);
    if (erreur.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    Offre offre;
    offre.version = o.value(QStringLiteral("version")).toString();
    offre.lien = QUrl(o.value(QStringLiteral("lien")).toString(), QUrl::StrictMode);
    offre.notes = o.value(QStringLiteral("notes")).toString();
    // The link must be https here, even when the feed itself came from a local http address.
    if (QVersionNumber::fromString(offre.version).isNull() || !offre.lien.isValid()
        || offre.lien.scheme() != QStringLiteral("https") || offre.lien.host().isEmpty())
        return std::nullopt;
    return offre;
}

// Returns false, with no timer started, when there is no usable key. Once started, further calls
// return true without checking again.
bool MisesAJour::demarrer()
{
    if (m_demarre)
        return true;
    m_cle = clePublique(m_info.cle);
    if (!m_cle)
        return false;
    m_demarre = true;
    // The timer first fires only after a full Intervalle, hence this immediate check.
    verifier(false);
    m_minuteur.start();
    return true;
}

void MisesAJour::rechercher()
{
    // demarrer() may not have run, or may have found no key, so the key is derived here if needed.
    if (!m_cle)
        m_cle = clePublique(m_info.cle);
    if (!m_cle) {
        if (m_informer) {
            auto *boite = new QMessageBox(QMessageBox::Information, texte("Mises à jour"),
                                          texte("La recherche des mises à jour n’est pas disponible dans cette version."));
            boite->setAttribute(Qt::WA_DeleteOnClose);
            BramwelUI::themedRoot(boite);
            boite->open();
        }
        emit echec(QStringLiteral("non configuré"));
        return;
    }
    verifier(true);
}

void MisesAJour::verifier(bool demandeParUtilisateur)
{
    // One check at a time: a call made while another is in progress returns without emitting
    // anything.
    if (m_enCours)
        return;
    if (!adresseAcceptee(m_info.flux)) {
        emit echec(QStringLiteral("adresse refusée"));
        return;
    }
    if (!m_reseau)
        m_reseau = new QNetworkAccessManager(this);
    QNetworkRequest requete(m_info.flux);
    requete.setTransferTimeout(30000);
    // Redirects are followed, but not from https down to http.
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora/") + m_info.version);
    QNetworkReply *reponse = m_reseau->get(requete);
    m_enCours = reponse;
    // Too long a feed is cut off as it comes.
    connect(reponse, &QNetworkReply::downloadProgress, reponse, [reponse](qint64 recu, qint64) {
        // abort() makes the reply finish with an error, so terminer() still runs and emits echec.
        if (recu > TailleMaxFlux)
            reponse->abort();
    });
    connect(reponse, &QNetworkReply::finished, this,
            [this, reponse, demandeParUtilisateur] { terminer(reponse, demandeParUtilisateur); });
}

void MisesAJour::terminer(QNetworkReply *reponse, bool demandeParUtilisateur)
{
    reponse->deleteLater();
    if (reponse->error() != QNetworkReply::NoError) {
        emit echec(reponse->errorString());
        return;
    }
    // One byte more than the limit, so that an oversized feed reaches lireFlux() too long and is
    // refused rather than silently truncated.
    const QByteArray flux = reponse->read(TailleMaxFlux + 1);
    const std::optional<Offre> offre = m_cle ? lireFlux(flux, *m_cle) : std::nullopt;
    if (!offre) {
        emit echec(QStringLiteral("flux refusé"));
        return;
    }
    const QVersionNumber ici = QVersionNumber::fromString(m_info.version);
    // Compared number by number, not as text: 1.10 is newer than 1.9. An equal or older offer
    // counts as up to date.
    if (QVersionNumber::fromString(offre->version) <= ici) {
        emit aJour();
        // A timed check that finds nothing new stays silent; only a requested one shows this box.
        if (demandeParUtilisateur && m_informer) {
            auto *boite = new QMessageBox(QMessageBox::Information, texte("Mises à jour"),
                                          texte("Vous avez la dernière version (%1).").arg(m_info.version));
            boite->setAttribute(Qt::WA_DeleteOnClose);
            BramwelUI::themedRoot(boite);
            boite->open();
        }
        return;
    }
    emit nouvelleVersion(offre->version, offre->lien);
    if (m_informer)
        informer(*offre);
}

void MisesAJour::informer(const Offre &offre)
{
    auto *boite = new QMessageBox(QMessageBox::Information, texte("Mises à jour"),
                                  texte("Une nouvelle version de Velmora est disponible : la %1 (vous avez la %2).")
                                      .arg(offre.version, m_info.version));
    boite->setAttribute(Qt::WA_DeleteOnClose);
    BramwelUI::themedRoot(boite);
    // Only the first 2000 characters of the notes are shown.
    boite->setInformativeText(offre.notes.left(2000));
    QPushButton *page = boite->addButton(texte("Ouvrir la page de téléchargement"), QMessageBox::AcceptRole);
    boite->addButton(texte("Plus tard"), QMessageBox::RejectRole);
    // open() returns at once and `offre` belongs to terminer(), so the link is copied for the
    // handler that runs when the box closes.
    const QUrl lien = offre.lien;
    connect(boite, &QMessageBox::finished, boite, [boite, page, lien] {
        if (boite->clickedButton() == page)
            QDesktopServices::openUrl(lien);
    });
    boite->open();
}
