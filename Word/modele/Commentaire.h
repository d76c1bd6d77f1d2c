#pragma once
// One comment; its passage is marked in the text by the "vl.commentaire" attribute.

#include <QDateTime>
#include <QString>

struct Commentaire {
    int id = 0;         // identifier carried by "vl.commentaire"
    QString auteur;     // author name
    QString initiales;  // author initials
    QDateTime date;     // moment of creation
    QString texte;      // plain text
    bool resolu = false;

    Commentaire() = default;
    Commentaire(int id_, QString auteur_, QString initiales_, QDateTime date_, QString texte_, bool resolu_)
        : id(id_), auteur(std::move(auteur_)), initiales(std::move(initiales_)), date(std::move(date_)),
          texte(std::move(texte_)), resolu(resolu_) {}

    // All six fields equal (dates exactly).
    bool operator==(const Commentaire &o) const = default;
};
