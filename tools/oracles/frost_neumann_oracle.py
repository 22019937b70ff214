#!/usr/bin/python3
"""Independent expectations for frost entering a uniform fine soil.

The soil is the front end's natural subgrade (four-parameter retention curve
a 17.6257 kPa, b 1.59433, c 0.721783, hr 195.8 kPa, porosity 0.273166, unit
weight 122.457 pcf, heat capacity 0.17, taken in single precision as the
engine reads them), at a uniform suction of 30 kPa over its whole depth.
In g, cm, hours, calories and deg C:

  - its water content at 30 kPa by the four-parameter form with its
    correction C(h) = 1 - ln(1 + h/hr) / ln(1 + 1e6/hr);
  - the thermal conductivity and volumetric heat that the step gives the soil
    unfrozen with that water, and frozen through (all of it turned to ice,
    80 / 73.4 times its volume), by heat_conduction_oracle.py's forms;
  - the latent heat of that water, 80 cal/cm3 of water;
  - the two-phase Neumann solution with the surface held at TS, the soil
    starting at TI and freezing at TF: X = 2 lambda sqrt(alpha1 t), lambda the
    root of the Stefan condition
      k1 (TF - TS) e^(-l^2) / (erf(l) sqrt(pi alpha1))
      - k2 (TI - TF) e^(-l^2 alpha1 / alpha2) / (erfc(l sqrt(alpha1 / alpha2)) sqrt(pi alpha2))
      = L l sqrt(alpha1),
    and the front's depth at days 10 to 60.

    frost_neumann_oracle.py OUTPUT

Writes "name value" lines that the C++ tests read. Run by hand when an input
changes; CI never runs it.
"""

import math
import sys

try:
    from scipy.optimize import brentq
    from scipy.special import erf, erfc
except ImportError as e:  # pragma: no cover
    sys.exit(f"{e}: run with Debian's /usr/bin/python3 (python3-numpy, python3-scipy)")

from heat_conduction_oracle import f32, thermal_conductivity, volumetric_heat

A, B, C, HR = f32(17.6257), f32(1.59433), f32(0.721783), f32(195.8)
POROSITY = f32(0.273166)
DENSITY = f32(122.457) * f32(0.01601873)  # g/cm3
HEAT_CAPACITY = f32(0.17)
SUCTION_KPA = 30.0
TF, TS, TI = -1.0, -11.0, 3.0  # deg C


def water_content(h):
    correction = 1 - math.log(1 + h / HR) / math.log(1 + 1.0e6 / HR)
    return correction * POROSITY / math.log(2.71828 + (h / A) ** B) ** C


def rows():
    water = f32(water_content(SUCTION_KPA))
    ice = water * 80 / 73.4
    k1 = thermal_conductivity(POROSITY, DENSITY, 0.0, ice, 1.0)
    c1 = volumetric_heat(DENSITY, HEAT_CAPACITY, 0.0, ice)
    k2 = thermal_conductivity(POROSITY, DENSITY, water, 0.0, 1.0)
    c2 = volumetric_heat(DENSITY, HEAT_CAPACITY, water, 0.0)
    latent = 80 * water
    a1, a2 = k1 / c1, k2 / c2
    yield "water", water
    yield "full_ice", ice
    yield "k_frozen", k1
    yield "c_frozen", c1
    yield "k_unfrozen", k2
    yield "c_unfrozen", c2
    yield "latent", latent

    def stefan(l):
        frozen = k1 * (TF - TS) * math.exp(-l * l) / (erf(l) * math.sqrt(math.pi * a1))
        r = l * math.sqrt(a1 / a2)
        unfrozen = k2 * (TI - TF) * math.exp(-r * r) / (erfc(r) * math.sqrt(math.pi * a2))
        return frozen - unfrozen - latent * l * math.sqrt(a1)

    lam = brentq(stefan, 1e-6, 3.0)
    yield "lambda", lam
    for day in range(10, 61, 10):
        yield f"front_cm_day{day}", 2 * lam * math.sqrt(a1 * day * 24)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w") as out:
        out.write("# frost_neumann_oracle.py: two-phase Neumann front in the natural subgrade "
                  "(see the script)\n")
        out.write(f"# surface {TS} C, start {TI} C, freezing {TF} C, suction {SUCTION_KPA} kPa\n")
        for name, value in rows():
            out.write(f"{name} {value:.10g}\n")


if __name__ == "__main__":
    main()
