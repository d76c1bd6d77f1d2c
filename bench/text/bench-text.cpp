// Timings of the attributed text model on a long document (about 300 pages: 1 MB of text,
// tens of thousands of runs). Prints "name: value" lines; times in microseconds per operation.
#include "platform/text/AttributedString.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Reads the timer without restarting it, so callers must restart it before each measured loop; n
// must not be zero.
double usPer(QElapsedTimer &t, int n) { return double(t.nsecsElapsed()) / 1000.0 / n; }

}  // namespace

int main()
{
    // The fixed seed makes the lookup and edit positions repeat from one run to the next.
    QRandomGenerator rng(42);
    // Build: paragraphs of ~330 characters with ~10 runs each (font size alternation, colour).
    MutableAttributedString doc;
    QElapsedTimer t;
    t.start();
    ParagraphStyle para;
    para.paragraphSpacing = 8;
    const QString word = QStringLiteral("lorem ipsum ");
    int paragraphs = 0;
    // The length is tested once per paragraph, so the text overshoots slightly: ten pieces of 36
    // characters and a newline make 361, and 2,771 paragraphs give 1,000,331 characters.
    while (doc.length() < 1'000'000) {
        for (int k = 0; k < 10; ++k) {
            // The size alternates between 11 and 12, so neighbouring pieces always differ in font
            // and cannot merge into one run.
            Attributes a{{Attr::Font, FontDescriptor(QStringLiteral("Calibri"), 11 + (k % 2))},
                         {Attr::ParagraphStyle, para},
                         {QStringLiteral("vl.styleParagraphe"), QStringLiteral("Normal")}};
            if (k % 3 == 0)
                a.insert(Attr::ForegroundColor, QColor(Qt::red));
            doc.append(AttributedString(word.repeated(3), a));
        }
        doc.append(QStringLiteral("\n"), Attributes{{Attr::ParagraphStyle, para}});
        ++paragraphs;
    }
    std::printf("build_ms: %.1f\n", double(t.nsecsElapsed()) / 1e6);
    std::printf("length: %d\n", doc.length());
    std::printf("runs: %d\n", doc.runCount());
    std::printf("paragraphs: %d\n", paragraphs);

    const int lookups = 200000;
    // Collects every lookup result and is read in the return value, which stops the optimiser from
    // dropping the loops.
    qint64 sink = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        Range r;
        sink += doc.attributes(int(rng.bounded(doc.length())), &r).size() + r.length;
    }
    std::printf("lookup_us: %.3f\n", usPer(t, lookups));

    t.restart();
    for (int i = 0; i < lookups; ++i) {
        Range r;
        sink += doc.attribute(Attr::ForegroundColor, int(rng.bounded(doc.length())), &r).isValid();
    }
    std::printf("attribute_lookup_us: %.3f\n", usPer(t, lookups));

    const int edits = 2000;
    t.restart();
    // The length grows by one per insertion, so the insertion point moves on by one or two
    // characters each time and stays near the middle.
    for (int i = 0; i < edits; ++i)
        doc.replaceCharacters(Range(doc.length() / 2 + i, 0), QStringLiteral("x"));
    std::printf("type_in_middle_us: %.2f\n", usPer(t, edits));

    t.restart();
    for (int i = 0; i < edits; ++i) {
        // Keeping 50 characters clear of the end leaves room for the 40-character range below.
        const int at = int(rng.bounded(doc.length() - 50));
        doc.addAttribute(Attr::UnderlineStyle, Underline::Single, Range(at, 40));
    }
    std::printf("add_attribute_middle_us: %.2f\n", usPer(t, edits));

    t.restart();
    int count = 0;
    doc.enumerateAttribute(Attr::ParagraphStyle, doc.fullRange(), 0, [&](const AttributeValue &, Range, bool &) {
        ++count;
    });
    std::printf("enumerate_paragraph_style_ms: %.2f\n", double(t.nsecsElapsed()) / 1e6);

    t.restart();
    int paras = 0;
    // The loop advances only because the paragraph range includes its newline: its end is the
    // start of the next paragraph.
    for (int at = 0; at < doc.length();) {
        at = doc.paragraphRange(Range(at, 0)).end();
        ++paras;
    }
    std::printf("paragraph_walk_ms: %.2f\n", double(t.nsecsElapsed()) / 1e6);

    t.restart();
    // Copied inside the timing, so the figure covers the copy and the edit; copy_unchanged then
    // prints 1 if the copy has no Kern at index 10.
    const AttributedString copy = doc;
    doc.addAttribute(Attr::Kern, 0.5, Range(0, doc.length()));
    std::printf("add_attribute_whole_ms: %.2f\n", double(t.nsecsElapsed()) / 1e6);
    std::printf("copy_unchanged: %d\n", copy.attribute(Attr::Kern, 10).isValid() ? 0 : 1);
    // Exits with 0 only if both the enumeration and the paragraph walk visited something.
    return int(sink == -1) + (count == 0) + (paras == 0);
}
