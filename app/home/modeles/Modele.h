#pragma once
// The catalogue of the 24 ready-made documents, in six families. For each template it gives what
// the home window and the gallery show (title, one-line description, symbol, family) and builds
// the template's document on demand, afresh at every call:
//
//   for (Modele m : Modele::allCases()) qDebug() << m.titre() << m.famille().titre();
//   DocumentTexte d = Modele(Modele::facture).contenu();
//   if (auto m = Modele::fromRawValue(QStringLiteral("cvModerne"))) …
//
// Titles, descriptions and family titles are looked up in the app's default string table
// ("Localizable") with the French text as the key, at every use. Main thread.

#include "Word/modele/DocumentTexte.h"

#include <QList>
#include <QString>
#include <optional>

class Modele {
public:
    // The six families, in display order.
    class Famille {
    public:
        enum Cas { courrier, travail, reunions, quotidien, loisirs, ecrire };

        constexpr Famille(Cas cas) : m_cas(cas) {}
        constexpr Cas cas() const { return m_cas; }

        static QList<Famille> allCases();
        // The family whose case name is exactly the text; none otherwise.
        static std::optional<Famille> fromRawValue(const QString &nom);
        // The case name ("courrier", "travail", …), also the identifier.
        QString rawValue() const;
        // "Courrier", "Travail et administratif", … through the default string table.
        QString titre() const;
        // The templates of the family, in catalogue order.
        QList<Modele> modeles() const;

        constexpr bool operator==(const Famille &o) const { return m_cas == o.m_cas; }
        constexpr bool operator!=(const Famille &o) const { return m_cas != o.m_cas; }

    private:
        Cas m_cas;
    };

    enum Cas {
        lettre, resiliation, reclamation, demission, recommandee, lettrePersonnelle, remerciement,
        cv, cvModerne, motivation, facture, devis, attestation,
        compteRendu, convocation, procesVerbal, rapport,
        recette, invitation, affiche, liste,
        ficheBridge, conventions,
        vierge,
    };
    static constexpr int Nombre = 24;

    constexpr Modele(Cas cas) : m_cas(cas) {}
    constexpr Cas cas() const { return m_cas; }

    // The 24 templates in declaration order.
    static QList<Modele> allCases();
    // The template whose case name is exactly the text (letter case included); none otherwise.
    static std::optional<Modele> fromRawValue(const QString &nom);

    // The case name ("lettre", "cvModerne", …), also the identifier.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Title and one-line description through the default string table.
    QString titre() const;
    QString resume() const;
    // Name of the symbol shown on the template's card and tile (not localised).
    QString symbole() const;
    Famille famille() const;

    // Builds the template's document, afresh at every call.
    DocumentTexte contenu() const;

    // The text of the gallery's badge for n templates: what the catalogue really offers (the
    // templates are written in French only).
    static QString texteBadge(int n = Nombre);

    constexpr bool operator==(const Modele &o) const { return m_cas == o.m_cas; }
    constexpr bool operator!=(const Modele &o) const { return m_cas != o.m_cas; }

private:
    Cas m_cas;
};

// Hash of the raw values.
size_t qHash(Modele m, size_t seed = 0) noexcept;
size_t qHash(Modele::Famille f, size_t seed = 0) noexcept;
