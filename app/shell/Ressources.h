#pragma once
// The shell's compiled-in resources (:/velmora/Info.json, :/velmora/velmora.svg), made
// available once; every function that reads them calls this first.
void initialiserRessourcesShell();
