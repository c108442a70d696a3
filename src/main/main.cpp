/*
 * Returns run_game's status as the process exit status.
 */
#include "main/shell.hpp"

int main()
{
    return run_game();
}
