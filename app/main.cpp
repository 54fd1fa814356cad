#include <cstdio>

int main() {
  std::puts("popwave");
  return 0;
}
