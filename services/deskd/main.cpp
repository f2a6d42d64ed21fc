/*
 * Hands the arguments to runCommandLine and exits with its result.
 */
#include "command_line.h"

int main(int argc, char **argv) {
  return norvale::deskd::runCommandLine(argc, argv);
}
