/* Preloaded into every command of the growth benchmark alike: time() returns the second in
   PINNED_TIME, so that qotd picks the entry chosen for it. Far lighter than libfaketime,
   whose start-up would hide the cost of reading the file. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* result)
{
    const char* pinned = getenv("PINNED_TIME");
    const time_t now = pinned != NULL ? (time_t)atoll(pinned) : 0;
    if (result != NULL) {
        *result = now;
    }
    return now;
}
