/* The yardstick for viewgen's instruction counts: the same steps written
 * plainly in C, as anyone would write them first. It reads the three values
 * from the command line, samples the sphere with one inverse cosine per
 * angle, compiles the gush and writes it whole through a temporary file and
 * a rename. Built and run by bench/callgrind_figures.sh only; never
 * installed. Only the options that script gives are understood:
 *
 *   gush_reference --radius R --phi P --theta T -q -o FILE
 *
 * Its sines and cosines come from the maths library rather than viewgen's
 * exact tables; the script checks that its gush is viewgen's, byte for
 * byte, at the angles it measures. */
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_RADIUS 64
#define ROW_BYTES (4 * MAX_RADIUS)
#define BUFFER_SIZE 0xFFFF
#define SPACE_LIMIT 65500
#define EYE_SQUARED 4000000.0

static const long double kPi = 3.141592654L;
static uint8_t table[2 * MAX_RADIUS][ROW_BYTES];
static uint8_t gush[BUFFER_SIZE];

static int angle_cell(double cosine) {
  int cell = (int)(acos(cosine) * 128 / kPi);
  return cell == 128 ? 127 : cell;
}

static void sample(int radius, int phi, int theta) {
  double ct = cos((double)(theta * kPi / 180)), st = sin((double)(theta * kPi / 180));
  double cp = cos((double)(phi * kPi / 180)), sp = sin((double)(phi * kPi / 180));
  double model = radius * 2000.0 / sqrt((double)(radius * radius) + EYE_SQUARED);
  double kk = model * model;
  for (int r = 0; r < 2 * radius; ++r) {
    for (int k = 0; k < 2 * radius; ++k) {
      double x = k - radius + 0.5, y = radius - r - 0.5;
      double d = sqrt(fabs(x) * fabs(x) + fabs(y) * fabs(y));
      uint8_t* entry = &table[r][2 * k];
      if (d > radius) {
        entry[0] = entry[1] = 0xFF;
        continue;
      }
      double dd = d * d;
      double s = sqrt((kk - dd) * EYE_SQUARED + kk * dd);
      double w = (EYE_SQUARED - s) / (dd + EYE_SQUARED);
      double a = w * x, b = w * y;
      double h = sqrt(kk - a * a - b * b);
      double p = a * ct - b * st * cp + h * st * sp;
      double q = a * st + b * ct * cp - h * ct * sp;
      double v = b * sp + h * cp;
      q = q > model ? model : q < -model ? -model : q;
      double circle = sqrt(kk - q * q);
      p = p > circle ? circle : p < -circle ? -circle : p;
      int longitude = angle_cell(-p / circle);
      entry[0] = (uint8_t)(v < 0 ? 255 - longitude : longitude);
      entry[1] = (uint8_t)angle_cell(q / model);
    }
  }
}

/* Returns the gush's length, or 0 when it does not fit. */
static unsigned compile(int radius) {
  unsigned at = 13;
  gush[0] = (uint8_t)radius;
  for (int plane = 0; plane < 4; ++plane) {
    unsigned start = at, skip = 0;
    int held = 0;
    for (int r = 0; r < 2 * radius; ++r) {
      for (int k = plane; k < 2 * radius; k += 4) {
        uint8_t* entry = &table[r][2 * k];
        if (entry[0] == 0xFF && entry[1] == 0xFF) {
          ++skip;
        } else {
          if (skip) {
            if (held)
              gush[at++] = 0xAA;
            held = 0;
            gush[at++] = skip <= 127 ? 0x83 : 0x81;
            gush[at++] = 0xC7;
            gush[at++] = (uint8_t)skip;
            if (skip > 127)
              gush[at++] = (uint8_t)(skip >> 8);
            skip = 0;
          }
          unsigned displacement = 512u * entry[1] + entry[0];
          gush[at++] = 0x8A;
          gush[at++] = held ? 0xA4 : 0x84;
          gush[at++] = (uint8_t)displacement;
          gush[at++] = (uint8_t)(displacement >> 8);
          if (held)
            gush[at++] = 0xAB;
          held = !held;
        }
        if (at > SPACE_LIMIT)
          return 0;
      }
      skip += (320 - 2 * radius) / 4;
    }
    if (held)
      gush[at++] = 0xAA;
    gush[at++] = 0xCB;
    unsigned displacement = start - (4 + 3 * plane);
    gush[1 + 3 * plane] = 0xE9;
    gush[2 + 3 * plane] = (uint8_t)displacement;
    gush[3 + 3 * plane] = (uint8_t)(displacement >> 8);
  }
  return at;
}

static int save(const char* name, unsigned length) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.tmp", name);
  int handle = open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (handle < 0)
    return 0;
  if (write(handle, gush, length) != (ssize_t)length || fsync(handle) != 0 || close(handle) != 0 ||
      rename(temp, name) != 0) {
    unlink(temp);
    return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  int radius = 32, phi = 0, theta = 0;
  const char* output = "GUSH.DAT";
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--radius") == 0 && i + 1 < argc)
      radius = atoi(argv[++i]);
    else if (strcmp(argv[i], "--phi") == 0 && i + 1 < argc)
      phi = atoi(argv[++i]);
    else if (strcmp(argv[i], "--theta") == 0 && i + 1 < argc)
      theta = atoi(argv[++i]);
    else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
  }
  if (radius < 4 || radius > MAX_RADIUS)
    radius = 32;
  radius &= ~3;
  sample(radius, phi % 360, theta % 360);
  unsigned length = compile(radius);
  if (length == 0)
    return 0;
  if (!save(output, length)) {
    perror(output);
    return 1;
  }
  return 0;
}
