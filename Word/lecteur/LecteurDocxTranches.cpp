// The main document parsed in slices at once.
//
// A long main document takes about as long to parse as to inflate. Its body is cut before
// blocks into slices that threads parse at once, each as a document of its own: the bytes
// before the body's content (the head), the slice, then the end tags of the body and of the
// document. Each tree then holds its slice's blocks exactly as the tree of the whole document
// would, as long as every cut falls between two blocks of the body. The cuts are sought by
// the depth of the tags, and the parse itself checks them: a slice whose tags do not balance
// is not well-formed with those end tags after it. When a slice fails, or the first tree's
// body does not start where the head ends, the document is parsed whole, as a short one is.
#include "Word/lecteur/LecteurDocx.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace docx;

namespace {

std::atomic<qsizetype> octetsPourTranches{LecteurDocx::OctetsPourTranches};
std::mutex verrouCoupes;
std::vector<double> coupesDemandees; // guarded by verrouCoupes

// The head is looked for within this many bytes (it is copied before every slice).
constexpr qsizetype EnTeteMax = qsizetype(64) * 1024;
// A cut is looked for within this many bytes after where it is wanted (a long table holds no
// place to cut).
constexpr qsizetype RechercheCoupeMax = qsizetype(256) * 1024;

// The bytes before the body's content: up to the end of the start tag of the document
// element's first child named "body" (the body the reader takes), with the qualified names
// of the document element and of that body, and where the body's name starts.
struct EnTete {
    qsizetype fin = 0;
    qsizetype nomCorps = 0;
    QByteArray document;
    QByteArray corps;
};

// The head, read as the parser reads markup: declarations, processing instructions, comments
// and CDATA sections are passed over, quoted attribute values may hold '>'. None when a
// DOCTYPE has an internal subset, when the document element or the body is empty, or when
// the body does not start within EnTeteMax bytes.
std::optional<EnTete> lireEnTete(QByteArrayView o)
{
    const char *p = o.data();
    const qsizetype n = std::min(o.size(), EnTeteMax);
    const auto commence = [&](qsizetype i, const char *mot) {
        const qsizetype l = qsizetype(std::strlen(mot));
        return i + l <= n && std::memcmp(p + i, mot, size_t(l)) == 0;
    };
    // Just after the next `mot` from i, or -1.
    const auto apres = [&](qsizetype i, const char *mot) -> qsizetype {
        const qsizetype l = qsizetype(std::strlen(mot));
        if (i >= n)
            return -1;
        const void *t = memmem(p + i, size_t(n - i), mot, size_t(l));
        return t ? qsizetype(static_cast<const char *>(t) - p) + l : -1;
    };
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int profondeur = 0;
    QByteArray document;
    qsizetype i = 0;
    while (i < n) {
        const void *chevron = std::memchr(p + i, '<', size_t(n - i));
        if (!chevron)
            return std::nullopt;
        i = qsizetype(static_cast<const char *>(chevron) - p);
        if (commence(i, "<?") || commence(i, "<!--") || commence(i, "<![CDATA[")) {
            i = apres(i + 2, commence(i, "<?") ? "?>" : commence(i, "<!--") ? "-->" : "]]>");
            if (i < 0)
                return std::nullopt;
            continue;
        }
        if (commence(i, "<!")) {
            // A declaration, to its '>'; one with an internal subset is not followed.
            qsizetype j = i + 2;
            for (; j < n && p[j] != '>'; ++j) {
                if (p[j] == '[')
                    return std::nullopt;
                if (p[j] == '"' || p[j] == '\'') {
                    const void *fin = std::memchr(p + j + 1, p[j], size_t(n - j - 1));
                    if (!fin)
                        return std::nullopt;
                    j = qsizetype(static_cast<const char *>(fin) - p);
                }
            }
            if (j >= n)
                return std::nullopt;
            i = j + 1;
            continue;
        }
        if (commence(i, "</")) {
            if (--profondeur < 1)
                return std::nullopt; // the document element ended before a body
            i = apres(i + 2, ">");
            if (i < 0)
                return std::nullopt;
            continue;
        }
        // A start tag: its name, then its attributes to the '>' that ends it.
        qsizetype j = i + 1;
        while (j < n && !blanc(p[j]) && p[j] != '/' && p[j] != '>')
            ++j;
        const QByteArrayView nom(p + i + 1, j - i - 1);
        bool vide = false;
        for (;;) {
            if (j >= n || p[j] == '<')
                return std::nullopt;
            if (p[j] == '"' || p[j] == '\'') {
                const void *fin = std::memchr(p + j + 1, p[j], size_t(n - j - 1));
                if (!fin)
                    return std::nullopt;
                j = qsizetype(static_cast<const char *>(fin) - p) + 1;
                continue;
            }
            if (p[j] == '>')
                break;
            if (p[j] == '/' && j + 1 < n && p[j + 1] == '>') {
                vide = true;
                ++j;
                break;
            }
            ++j;
        }
        if (nom.isEmpty())
            return std::nullopt;
        if (profondeur == 0) {
            if (vide)
                return std::nullopt;
            document = nom.toByteArray();
        } else if (profondeur == 1 && nom.sliced(nom.lastIndexOf(':') + 1) == "body") {
            if (vide)
                return std::nullopt;
            return EnTete{j + 1, i + 1, document, nom.toByteArray()};
        }
        if (!vide)
            ++profondeur;
        i = j + 1;
    }
    return std::nullopt;
}

// How the depth changes over [i, fin), sixteen bytes at a time (fin + 1 bytes readable): each
// '<' not followed by '/', '!' or '?' opens a tag, each "</" and each "/>" closes one. Each
// lane counts what opens and what closes in a byte, summed every 255 blocks at most.
#if defined(__SSE2__)
qsizetype ecartDeProfondeur(const char *p, qsizetype i, qsizetype fin)
{
    qsizetype ecart = 0;
    while (i < fin) {
        const qsizetype bout = std::min(fin, i + 255 * 16);
        __m128i ouverts = _mm_setzero_si128();
        __m128i fermes = _mm_setzero_si128();
        for (; i < bout; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
            const __m128i chevron = _mm_cmpeq_epi8(x, _mm_set1_epi8('<'));
            const __m128i barreApres = _mm_cmpeq_epi8(y, _mm_set1_epi8('/'));
            const __m128i autreApres = _mm_or_si128(_mm_cmpeq_epi8(y, _mm_set1_epi8('!')), _mm_cmpeq_epi8(y, _mm_set1_epi8('?')));
            const __m128i vide = _mm_and_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('/')), _mm_cmpeq_epi8(y, _mm_set1_epi8('>')));
            // A lane is '<' or '/', never both: what closes there is one at most.
            ouverts = _mm_sub_epi8(ouverts, _mm_andnot_si128(_mm_or_si128(barreApres, autreApres), chevron));
            fermes = _mm_sub_epi8(fermes, _mm_or_si128(_mm_and_si128(chevron, barreApres), vide));
        }
        const __m128i o = _mm_sad_epu8(ouverts, _mm_setzero_si128());
        const __m128i f = _mm_sad_epu8(fermes, _mm_setzero_si128());
        ecart += qsizetype(_mm_cvtsi128_si32(o)) + qsizetype(_mm_extract_epi16(o, 4)) - qsizetype(_mm_cvtsi128_si32(f))
                 - qsizetype(_mm_extract_epi16(f, 4));
    }
    return ecart;
}
#endif

// Where to cut: for each wanted position (increasing, in the body's content), the first start
// tag at or after it that opens a block of the body, by the depth of the tags counted from the
// body's content (ecartDeProfondeur). Markup inside comments, CDATA sections or attribute values
// can throw the count off; the parse of the slices then fails. None is made for a wanted
// position without such a tag within RechercheCoupeMax bytes after it.
std::vector<qsizetype> chercherCoupes(QByteArrayView o, qsizetype debut, const std::vector<qsizetype> &voulues)
{
    const char *p = o.data();
    const qsizetype n = o.size();
    std::vector<qsizetype> coupes;
    qsizetype i = debut;
    qsizetype profondeur = 0; // below the body
    for (const qsizetype voulue : voulues) {
#if defined(__SSE2__)
        if (const qsizetype blocs = (std::min(voulue, n - 1) - i) / 16; blocs > 0) {
            profondeur += ecartDeProfondeur(p, i, i + blocs * 16);
            i += blocs * 16;
        }
#endif
        const qsizetype limite = std::min(n - 1, std::max(i, voulue) + RechercheCoupeMax);
        for (; i < limite; ++i) {
            const char c = p[i];
            const char s = p[i + 1];
            if (c == '<') {
                if (s == '/') {
                    --profondeur;
                } else if (s != '!' && s != '?') {
                    if (profondeur == 0 && i >= voulue && (coupes.empty() || i > coupes.back())) {
                        coupes.push_back(i);
                        break; // the tag is counted from here on the way to the next one
                    }
                    ++profondeur;
                }
            } else if (c == '/' && s == '>') {
                --profondeur;
            }
        }
        if (i >= n - 1)
            break;
    }
    return coupes;
}

} // namespace

void LecteurDocx::trancherLeCorps(qsizetype octets, std::vector<double> coupes)
{
    octetsPourTranches = octets > 0 ? octets : OctetsPourTranches;
    std::lock_guard<std::mutex> garde(verrouCoupes);
    coupesDemandees = octets > 0 ? std::move(coupes) : std::vector<double>();
}

LecteurDocx::Analyse LecteurDocx::analyserCorps(std::optional<QByteArray> octets)
{
    if (!octets || octets->size() < octetsPourTranches.load() || octets->size() > TaillePartieMax || !telsQuels(*octets))
        return analyser(std::move(octets), true);
    const QByteArrayView tout(*octets);
    const std::optional<EnTete> tete = lireEnTete(tout);
    if (!tete)
        return analyser(std::move(octets), true);

    std::vector<double> parts;
    {
        std::lock_guard<std::mutex> garde(verrouCoupes);
        parts = coupesDemandees;
    }
    if (parts.empty()) {
        const int tranches = std::clamp(QThread::idealThreadCount() - 2, 2, TranchesMax);
        for (int i = 1; i < tranches; ++i)
            parts.push_back(double(i) / double(tranches));
    }
    std::vector<qsizetype> voulues;
    for (const double part : parts)
        voulues.push_back(tete->fin + qsizetype(double(tout.size() - tete->fin) * std::clamp(part, 0.0, 1.0)));
    // One slice parsed as a document of its own: the head (none for the first, which starts at
    // the document's start), the slice's bytes, and the end tags (none for the last, which ends
    // with the document's), counted and copied in one pass; then its body's blocks. The slices
    // are parsed at once while their tags counted so far stay within the bound (the trees then
    // hold no more than one tree of an accepted document would).
    struct Tranche {
        qsizetype debut = 0;
        qsizetype fin = 0;
        std::unique_ptr<PartieAnalysee> partie;
        std::vector<Element> blocs;
        Balises balises;
        bool lue = false;
    };
    const QByteArray fermeture = "</" + tete->corps + "></" + tete->document + ">";
    std::vector<Tranche> tranches(voulues.size() + 1);
    std::atomic<qsizetype> chevrons{0};
    const auto analyserTranche = [&](Tranche &t) {
        try {
            const bool premiere = t.debut == 0;
            const bool derniere = t.fin == tout.size();
            const qsizetype avant = premiere ? 0 : tete->fin;
            QByteArray &o = t.partie->octets;
            std::memcpy(o.data(), tout.data(), size_t(avant));
            t.balises = compterBalises(tout.sliced(t.debut, t.fin - t.debut), o.data() + avant);
            if (!derniere)
                std::memcpy(o.data() + avant + (t.fin - t.debut), fermeture.constData(), size_t(fermeture.size()));
            if (chevrons.fetch_add(t.balises.chevrons) + t.balises.chevrons > BalisesPartieMax)
                return;
            if (!analyserEnPlace(t.partie->arbre, o))
                return;
            const Element corps = enfant("body", t.partie->arbre.document_element());
            if (!corps)
                return;
            for (Element e = corps.first_child(); e; e = e.next_sibling())
                if (e.type() == pugi::node_element)
                    t.blocs.push_back(e);
            t.lue = true;
        } catch (...) {
            t.lue = false; // no memory: parsed whole
        }
    };
    size_t nombre = 0;
    {
        // The threads start while this one looks for the cuts, then take the slices after the
        // first (as many as there are cuts; none when there is none).
        enum { Attendre, Analyser, Renoncer };
        std::atomic<int> etat{Attendre};
        std::vector<std::thread> fils;
        struct Attente {
            std::atomic<int> &etat;
            std::vector<std::thread> &fils;
            ~Attente()
            {
                if (etat.load() == Attendre) {
                    etat.store(Renoncer);
                    etat.notify_all();
                }
                for (std::thread &f : fils)
                    f.join();
            }
        } attente{etat, fils};
        for (size_t i = 1; i < tranches.size(); ++i) {
            try {
                fils.emplace_back([&, i] {
                    etat.wait(Attendre, std::memory_order_acquire);
                    if (etat.load(std::memory_order_acquire) == Analyser && i < nombre)
                        analyserTranche(tranches[i]);
                });
            } catch (...) {
                break;
            }
        }
        const std::vector<qsizetype> coupes = chercherCoupes(tout, tete->fin, voulues);
        nombre = coupes.empty() ? 0 : coupes.size() + 1;
        for (size_t i = 0; i < nombre; ++i) {
            Tranche &t = tranches[i];
            t.debut = i == 0 ? 0 : coupes[i - 1];
            t.fin = i < coupes.size() ? coupes[i] : tout.size();
            t.partie = std::make_unique<PartieAnalysee>();
            t.partie->octets = QByteArray((i == 0 ? 0 : tete->fin) + (t.fin - t.debut)
                                              + (i < coupes.size() ? fermeture.size() : 0),
                                          Qt::Uninitialized);
        }
        etat.store(nombre ? Analyser : Renoncer, std::memory_order_release);
        etat.notify_all();
        if (!nombre)
            return analyser(std::move(octets), true);
        analyserTranche(tranches[0]);
        for (size_t i = fils.size() + 1; i < nombre; ++i)
            analyserTranche(tranches[i]); // no thread for it
    }
    tranches.resize(nombre); // the threads are joined

    Analyse a;
    Balises total;
    for (const Tranche &t : tranches) {
        total.chevrons += t.balises.chevrons;
        total.debutsSection += t.balises.debutsSection;
    }
    if (total.chevrons > BalisesPartieMax) {
        a.issue = Analyse::Refusee;
        return a;
    }
    // The first tree's body must start where the head ends: the head then opens, in every
    // slice, the very body each cut falls in.
    bool bonnes = std::all_of(tranches.begin(), tranches.end(), [](const Tranche &t) { return t.lue; });
    if (bonnes) {
        const QByteArray &premiers = tranches[0].partie->octets;
        const Element corps = enfant("body", tranches[0].partie->arbre.document_element());
        const Element premier = corps.first_child();
        const char *debutPremier = premier.type() == pugi::node_element ? premier.name() - 1
                                   : premier.type() == pugi::node_pcdata ? premier.value()
                                                                          : nullptr;
        bonnes = corps.name() == premiers.constData() + tete->nomCorps
                 && debutPremier == premiers.constData() + tete->fin;
    }
    if (!bonnes) {
        tranches.clear();
        return analyser(std::move(octets), true);
    }

    a.issue = Analyse::Lue;
    a.debutsSection = total.debutsSection;
    for (size_t i = 0; i < tranches.size(); ++i) {
        Tranche &t = tranches[i];
        const qsizetype avant = i == 0 ? 0 : tete->fin;
        a.sources.push_back(Source{t.partie->octets.constData() + avant, tout.sliced(t.debut, t.fin - t.debut), tout});
        a.blocs.insert(a.blocs.end(), t.blocs.begin(), t.blocs.end());
        if (i > 0)
            a.tranches.push_back(std::move(t.partie));
    }
    // The bytes as written stay with the first tree (the sources point into them).
    tranches[0].partie->source = std::move(*octets);
    a.partie = std::move(tranches[0].partie);
    return a;
}
