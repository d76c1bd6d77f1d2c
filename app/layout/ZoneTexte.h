#pragma once
// The text view of one page column. All zones of a document show the containers of the
// Paginateur's one layout manager, so the caret and the selection move from column to column and
// from page to page while the text stays one flow. A zone asks its controller for its typing
// settings only through ZoneTexteDelegue, and reads them anew at every use.

#include "app/layout/ZoneTexteDelegue.h"
#include "platform/ui/TextView.h"

#include <QPointer>

class Paginateur;

class ZoneTexte : public TextView {
    Q_OBJECT
public:
    // A configured column view of container (editable, undo, caret colour of the pages), one of
    // group's views.
    ZoneTexte(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent = nullptr);
    ~ZoneTexte() override;

    // The object asked for typing settings (held weakly; it must implement ZoneTexteDelegue).
    ZoneTexteDelegue *delegueZone() const;
    void setDelegueZone(QObject *delegue);
    Paginateur *paginateur() const;
    void setPaginateur(Paginateur *paginateur);

    bool regleVisible() const { return m_regleVisible; }
    void setRegleVisible(bool visible) { m_regleVisible = visible; }

    // Automatic quote substitution: reported off while French typography is on; the stored value
    // applies again as soon as it is off.
    bool isAutomaticQuoteSubstitutionEnabled() const;
    void setAutomaticQuoteSubstitutionEnabled(bool enabled) { m_guillemetsAuto = enabled; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPointer<QObject> m_delegue;
    QPointer<Paginateur> m_paginateur;
    bool m_regleVisible = true;
    bool m_guillemetsAuto = true;
};
