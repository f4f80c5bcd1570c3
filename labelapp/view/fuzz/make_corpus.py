#!/usr/bin/env python3
# Writes the committed edit scripts of corpus/: 400 pseudo-random bytes each, fixed seeds.
import os
import random

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
for seed in range(1, 5):
    r = random.Random(seed * 7919)
    with open(os.path.join(here, "script-%d" % seed), "wb") as f:
        f.write(bytes(r.randrange(256) for _ in range(400)))
