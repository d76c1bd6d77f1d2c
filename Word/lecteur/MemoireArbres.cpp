#include "Word/lecteur/MemoireArbres.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t TailleBloc = std::size_t(8) << 20;  // four huge pages
constexpr std::size_t Alignement = std::size_t(2) << 20;  // a huge page
constexpr std::size_t PieceMax = std::size_t(1) << 20;    // larger pieces go to malloc
constexpr std::size_t AlignementPiece = 16;

struct Bloc {
    char *debut = nullptr;
    std::size_t occupe = 0;   // bytes handed out from the start
    std::size_t vivantes = 0; // pieces handed out and not given back
};

std::mutex verrou;
std::vector<Bloc> blocs;  // the last one is the one being carved
std::size_t pieces = 0;

// A block aligned on a huge page, marked for huge pages; nullptr when the system refuses.
char *nouveauBloc()
{
    void *p = ::mmap(nullptr, TailleBloc + Alignement, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto brut = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligne = (brut + Alignement - 1) & ~(std::uintptr_t(Alignement) - 1);
    if (aligne > brut)
        ::munmap(p, aligne - brut);
    if (const std::size_t fin = Alignement - (aligne - brut))
        ::munmap(reinterpret_cast<void *>(aligne + TailleBloc), fin);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void *>(aligne), TailleBloc, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char *>(aligne);
}

std::vector<Bloc>::iterator blocDe(const void *p)
{
    const char *c = static_cast<const char *>(p);
    return std::find_if(blocs.begin(), blocs.end(),
                        [c](const Bloc &b) { return c >= b.debut && c < b.debut + TailleBloc; });
}

void *allouer(std::size_t taille)
{
    if (taille == 0 || taille > PieceMax)
        return std::malloc(taille);
    const std::size_t arrondie = (taille + AlignementPiece - 1) & ~(AlignementPiece - 1);
    std::lock_guard<std::mutex> l(verrou);
    if (blocs.empty() || blocs.back().occupe + arrondie > TailleBloc) {
        // The block being carved is left to its pieces (unmapped with its last one); one
        // that holds none any more is unmapped now.
        if (!blocs.empty() && blocs.back().vivantes == 0) {
            ::munmap(blocs.back().debut, TailleBloc);
            blocs.pop_back();
        }
        char *debut = nouveauBloc();
        if (!debut)
            return std::malloc(taille);
        blocs.push_back(Bloc{debut, 0, 0});
    }
    Bloc &b = blocs.back();
    void *p = b.debut + b.occupe;
    b.occupe += arrondie;
    ++b.vivantes;
    ++pieces;
    return p;
}

void liberer(void *p)
{
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> l(verrou);
        const auto it = blocDe(p);
        if (it != blocs.end()) {
            --pieces;
            if (--it->vivantes == 0) {
                ::munmap(it->debut, TailleBloc);
                blocs.erase(it);
            }
            return;
        }
    }
    std::free(p);
}

} // namespace

void MemoireArbres::installer()
{
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADRESSES_SURVEILLEES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADRESSES_SURVEILLEES 1
#endif
#endif
#ifdef VELMORA_ADRESSES_SURVEILLEES
    // Under the address sanitizer the trees keep the system's allocator, whose every piece it
    // watches: a node read after its tree is gone must still be caught.
    return;
#endif
    static std::once_flag fait;
    std::call_once(fait, [] { pugi::set_memory_management_functions(allouer, liberer); });
}

void MemoireArbres::grandesPages(char *debut, std::size_t taille)
{
#ifdef MADV_HUGEPAGE
    if (!debut || taille < 2 * Alignement)
        return;
    const auto brut = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t premiere = (brut + Alignement - 1) & ~(std::uintptr_t(Alignement) - 1);
    const std::uintptr_t fin = (brut + taille) & ~(std::uintptr_t(Alignement) - 1);
    if (fin > premiere)
        ::madvise(reinterpret_cast<void *>(premiere), fin - premiere, MADV_HUGEPAGE);
#else
    (void)debut;
    (void)taille;
#endif
}

MemoireArbres::Etat MemoireArbres::etat()
{
    std::lock_guard<std::mutex> l(verrou);
    return Etat{blocs.size(), pieces};
}
