/*
 * Records each control word it loads in StandingControlWord, so that RecoverX87 can load it again
 * after FNINIT has replaced it.
 */
#include "platform/X87State.h"

uint16_t StandingControlWord = StartControlWord;

void LoadStartControlWord()
{
  StandingControlWord = StartControlWord;
  X87LoadControlWord(StartControlWord);
}

void LoadStandingControlWord(uint16_t Word)
{
  StandingControlWord = Word;
  X87ClearExceptions();
  X87LoadControlWord(Word);
}

void RecoverX87()
{
  X87Initialise();
  X87LoadControlWord(StandingControlWord);
}
