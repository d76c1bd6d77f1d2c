#pragma once
// The builders of the 24 ready-made documents (one per catalogue case) and the two pieces that
// several of them share. Each builder takes nothing, cannot fail and returns a new, complete
// DocumentTexte; Modele::contenu() dispatches to them.

#include "app/home/modeles/MiseEnForme.h"
#include "Word/modele/DocumentTexte.h"

// Formal letters (one layout, MiseEnForme::lettre).
DocumentTexte construireLettre();
DocumentTexte construireResiliation();
DocumentTexte construireReclamation();
DocumentTexte construireDemission();
DocumentTexte construireRecommandee();
DocumentTexte construireMotivation();
// Personal letter and A5 thank-you card.
DocumentTexte construireLettrePersonnelle();
DocumentTexte construireRemerciement();
// Invoice and quote.
DocumentTexte construireFacture();
DocumentTexte construireDevis();
// Statement on one's honour.
DocumentTexte construireAttestation();
// Classic and two-column CVs.
DocumentTexte construireCv();
DocumentTexte construireCvModerne();
// Annual report (cover, contents, footnote, page-number footer).
DocumentTexte construireRapport();
// Board-meeting minutes and notice of general meeting.
DocumentTexte construireCompteRendu();
DocumentTexte construireConvocation();
// Formal minutes of the general meeting.
DocumentTexte construireProcesVerbal();
// Recipe card.
DocumentTexte construireRecette();
// A5 invitation and A4 poster.
DocumentTexte construireInvitation();
DocumentTexte construireAffiche();
// Shopping list and page with its styles set.
DocumentTexte construireListe();
DocumentTexte construireVierge();
// Bridge deal sheet and conventions card.
DocumentTexte construireFicheBridge();
DocumentTexte construireConventions();

// A bullet paragraph: "•" and a tab in the accent, then the text in couleur at taille, a left
// tab stop and a hanging indent at 12 pt, apres points after it. Nothing is appended: the
// caller appends the result where it wants it.
AttributedString ajouterPuce(const QString &texte, const QColor &couleur, double taille, double apres);

// The information cell of the meeting documents: the label in capitals over the value, on the
// light fill.
MiseEnForme::Case caseInfo(const QString &libelle, const QString &valeur, double taille);
