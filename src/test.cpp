// The quote of the day: picks an entry of quotes.lst at random and shows it, centred,
// in a message box.
#include "test.h"

using namespace platform;

int winMain([[maybe_unused]] Handle hInst, [[maybe_unused]] Handle prev,
            [[maybe_unused]] char* cmdLine, [[maybe_unused]] int show)
{
    Stream* fp;
    char line[TEXT_SIZE];

    // The seed is 16 bits wide: times 65,536 seconds apart pick alike.
    srand(static_cast<unsigned short>(time()));

    fp = fopen("quotes.lst", "rt");
    if (fp == nullptr) {
        MessageBox(nullptr, "Could not open quotes.lst!", "Error!", MB_ICONHAND);
        return 1;
    }

    if (getLine(fp, line) != 0) {
        return 1;
    }

    MessageBox(nullptr, line, "Quote of the Day!", MB_OK);
    fclose(fp);
    return 0;
}

int getLine(Stream* fp, char* line)
{
    char saying[LINE_SIZE];
    char quotee[LINE_SIZE];
    int numQuotes;
    int i;

    if (fgets(line, LINE_SIZE, fp) == nullptr) {
        MessageBox(nullptr, "IO Error reading number of quotes!", "Error!", MB_ICONHAND);
        return 1;
    }

    // A count of 0 would divide by zero below, and one beyond LARGEST_COUNT would name entries
    // that the generator can never pick.
    numQuotes = atoi(line);
    if (numQuotes < 1 || numQuotes > LARGEST_COUNT) {
        MessageBox(nullptr, "Invalid number of quotes!", "Error!", MB_ICONHAND);
        return 1;
    }

    // Read every entry up to the chosen one; the last one read is the one shown.
    i = 1 + rand() % numQuotes;
    while (i != 0) {
        if (fgets(saying, LINE_SIZE, fp) == nullptr) {
            MessageBox(nullptr, "IO Error reading quote!", "Error!", MB_ICONHAND);
            return 1;
        }
        if (fgets(quotee, LINE_SIZE, fp) == nullptr) {
            MessageBox(nullptr, "IO Error reading quotee!", "Error!", MB_ICONHAND);
            return 1;
        }
        i--;
    }

    // Indent the shorter line by half the difference, so that it sits centred under
    // (or over) the longer one.
    strcpy(line, "");
    for (i = (strlen(quotee) - strlen(saying)) / 2; i > 0; i--) {
        strcat(line, " ");
    }
    strcat(line, saying);
    strcat(line, "\n");
    for (i = (strlen(saying) - strlen(quotee)) / 2; i > 0; i--) {
        strcat(line, " ");
    }
    strcat(line, quotee);

    // "#" marks a line break inside a saying or a quotee.
    for (i = 0; line[i] != '\0'; i++) {
        if (line[i] == '#') {
            line[i] = '\n';
        }
    }
    return 0;
}
