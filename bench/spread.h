#pragma once
// The median and the range of one figure over a benchmark's repetitions, so a result on a
// busy machine is read with its spread rather than as one number. Each benchmark keeps its
// own samples.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Spread {
  double median = 0, min = 0, max = 0;
  size_t count = 0;

  static Spread Of(std::vector<double> samples) {
    Spread s;
    s.count = samples.size();
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.min = samples.front();
    s.max = samples.back();
    return s;
  }

  // "1.23x (1.10-1.41 over 15)", each figure printed with format.
  std::string Text(const char* format = "%.2f", const char* unit = "x") const {
    char figure[3][32];
    std::snprintf(figure[0], sizeof figure[0], format, median);
    std::snprintf(figure[1], sizeof figure[1], format, min);
    std::snprintf(figure[2], sizeof figure[2], format, max);
    return std::string(figure[0]) + unit + " (" + figure[1] + "-" + figure[2] + " over " + std::to_string(count) + ")";
  }
};
