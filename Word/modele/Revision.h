#pragma once
// Author and time of a tracked change: the value of "vl.insertion" and "vl.suppression".
// Immutable, shared by the runs that carry it, compared by its own equality: two revisions
// by one author less than a second apart are equal, so their runs merge.

#include "platform/text/AttributeObject.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class Revision final : public AttributeObject {
public:
    // An invalid date is taken as passeLointain() (a change whose date is unknown).
    // `deplacement`: the change is a move (text moved away, as a deletion, or to its new place,
    // as an insertion), under the name that ties both ends of the move (empty when the file
    // gave none).
    Revision(QString auteur, QDateTime date, std::optional<QString> deplacement = std::nullopt);

    static std::shared_ptr<const Revision> creer(QString auteur, QDateTime date,
                                                 std::optional<QString> deplacement = std::nullopt)
    { return std::make_shared<const Revision>(std::move(auteur), std::move(date), std::move(deplacement)); }

    // Date of a change read without a (readable) date: 0001-01-01T00:00:00Z, the earliest
    // moment the document model uses. The .docx writer leaves such a date out.
    static const QDateTime &passeLointain();

    const QString &auteur() const { return m_auteur; }
    const QDateTime &date() const { return m_date; }
    // The date is passeLointain() (unknown).
    bool dateInconnue() const { return m_date == passeLointain(); }
    const std::optional<QString> &deplacement() const { return m_deplacement; }

    // other is a Revision, same author, dates less than 1.0 s apart (strictly), both moves of
    // the same name or neither a move.
    bool isEqual(const AttributeObject &other) const override;
    // Hash of the author alone.
    size_t hash() const override;
    QString description() const override;

private:
    QString m_auteur;
    QDateTime m_date;
    std::optional<QString> m_deplacement;
};
