/* The floor on a terminal: a plain C program that prints one line, loading only the C
   library. */
#include <stdio.h>

int main(void)
{
    puts("Quote of the Day!");
    return 0;
}
