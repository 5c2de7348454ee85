// When torvane-convert keeps its console window open at the end. Started from Explorer (files
// dropped onto the program or a shortcut to it), it gets a console of its own on Windows that
// closes the moment the program ends; if anything went wrong it stays until a key is
// pressed, so that the messages can be read. Elsewhere nothing waits.
#pragma once

// To be called whenever a warning was printed: a console window about to close must stay
// open for it as for an error.
void NoteWarningPrinted();

// Called last with the exit status, which it returns. A console window that opened for this
// program alone has `sayPressKey` print its line and stays open until a key is pressed if
// anything went wrong.
int FinishRun(int status, void (*sayPressKey)());
