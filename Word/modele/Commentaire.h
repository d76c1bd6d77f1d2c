#pragma once
// One comment; its passage is marked in the text by the "vl.commentaire" attribute.

#include <QDateTime>
#include <QString>

#include <optional>

struct Commentaire {
    int id = 0;         // identifier carried by "vl.commentaire"
    QString auteur;     // author name
    QString initiales;  // author initials
    QDateTime date;     // moment of creation
    QString texte;      // plain text
    bool resolu = false;
    // The comment whose passage this one shares: it answers it (`reponse`), or was made on
    // the same passage. Such a comment has no passage marked in the text of its own and is
    // written with the other's.
    std::optional<int> parent;
    bool reponse = false;
    // A comment on a point of the text (a reference alone, no passage of its own, as some
    // programs make them) marks one character: the one before that point, or the one after it
    // when the one before is another comment's. While its passage is that one character, it is
    // written back at that point.
    enum class Point { Aucun, ApresSonCaractere, AvantSonCaractere };
    Point point = Point::Aucun;

    Commentaire() = default;
    Commentaire(int id_, QString auteur_, QString initiales_, QDateTime date_, QString texte_, bool resolu_)
        : id(id_), auteur(std::move(auteur_)), initiales(std::move(initiales_)), date(std::move(date_)),
          texte(std::move(texte_)), resolu(resolu_) {}

    // All fields equal (dates exactly).
    bool operator==(const Commentaire &o) const = default;
};
