#include "hitjump/hitjump.h"

int main(int argc, char** argv) {
  return hitjump::run(argc, argv);
}
