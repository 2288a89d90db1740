"""Particle descriptions in the widely used particle-designer key set, with their textures.

Conventions of that format, kept here: angles in degrees counter-clockwise from +x with y up
(90 = straight up), gravity likewise (negative gravityy pulls down), sizes in pixels, times in
seconds, colours as 0..1 fractions, duration -1 = endless, emitterType 0 = gravity, 1 = radial,
blend 770/1 = additive glow, 770/771 = normal alpha. textureFileName is relative to the JSON's folder."""

import math
import os

from . import common as C
from . import shapes as S

BASE = {
    "configName": "",
    "maxParticles": 60,
    "angle": 90.0,
    "angleVariance": 180.0,
    "duration": -1.0,
    "blendFuncSource": 770,
    "blendFuncDestination": 1,
    "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "startParticleSize": 32.0, "startParticleSizeVariance": 8.0,
    "finishParticleSize": 8.0, "finishParticleSizeVariance": 4.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "speed": 100.0, "speedVariance": 30.0,
    "gravityx": 0.0, "gravityy": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "particleLifespan": 1.0, "particleLifespanVariance": 0.3,
    "emitterType": 0,
    "maxRadius": 100.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "textureFileName": "",
}


def _emit(rel_json, tex_name, **over):
    desc = dict(BASE)
    desc.update(over)
    desc["configName"] = os.path.splitext(os.path.basename(rel_json))[0]
    desc["textureFileName"] = tex_name
    C.save_json(desc, rel_json, kind="particle")


def _tex_glow_star(rel, size=64, color=(1, 1, 1)):
    s, ctx = C.surface(size, size)
    c = size / 2
    ctx.set_source(C.rad(c, c, 0, c, [(0, color + (0.9,)), (0.25, color + (0.45,)), (1, color + (0,))]))
    ctx.paint()
    C.sparkle(ctx, c, c, c * 0.95, 1.0, color)
    C.save_png(s, rel)


def _tex_soft(rel, size=64, color=(1, 1, 1)):
    s, ctx = C.surface(size, size)
    c = size / 2
    ctx.set_source(C.rad(c, c, 0, c, [(0, color + (1,)), (0.4, color + (0.6,)), (1, color + (0,))]))
    ctx.paint()
    C.save_png(s, rel)


def _tex_star(rel, size=64):
    s, ctx = C.surface(size, size)
    c = size / 2
    C.star_path(ctx, c, c, c * 0.95, c * 0.42)
    ctx.set_source(C.rad(c, c * 0.8, 0, c, [(0, "#ffffff"), (1, "#fff0b0")]))
    ctx.fill()
    C.save_png(s, rel)


def _tex_rays(rel, size=256):
    s, ctx = C.surface(size, size)
    c = size / 2
    rs, rc = C.surface(size, size)
    C.rays(rc, c, c, c, 16, (0, 0, 0, 0), (1, 1, 1, 1))
    ctx.set_source_surface(rs, 0, 0)
    ctx.mask(C.rad(c, c, 0, c, [(0, (0, 0, 0, 0.8)), (0.6, (0, 0, 0, 0.3)), (1, (0, 0, 0, 0))]))
    C.save_png(C.blurred(s, 1), rel)


def _tex_coin(rel, size=48, face="$"):
    s, ctx = C.surface(size, size)
    S.coin(ctx, size / 2, size / 2, size / 2 - 2, face=face)
    C.save_png(s, rel)


def _tex_confetti(rel):
    s, ctx = C.surface(32, 32)
    ctx.set_source_rgba(1, 1, 1, 1)
    C.rrect(ctx, 6, 10, 20, 12, 3)
    ctx.fill()
    C.save_png(s, rel)


def _tex_drop(rel):
    s, ctx = C.surface(16, 48)
    ctx.set_source(C.lin(0, 0, 0, 48, [(0, (1, 1, 1, 0)), (1, (1, 1, 1, 1))]))
    C.rrect(ctx, 5, 0, 6, 48, 3)
    ctx.fill()
    C.save_png(s, rel)


def _tex_smoke(rel, size=64):
    s, ctx = C.surface(size, size)
    c = size / 2
    r = C.rng(rel)
    for _ in range(7):
        x, y, rr = c + r.uniform(-10, 10), c + r.uniform(-10, 10), r.uniform(10, 20)
        ctx.set_source(C.rad(x, y, 0, rr, [(0, (1, 1, 1, 0.5)), (1, (1, 1, 1, 0))]))
        ctx.arc(x, y, rr, 0, 2 * math.pi)
        ctx.fill()
    C.save_png(s, rel)


def orb():
    s, ctx = C.surface(128, 128)
    ctx.set_source(C.rad(64, 64, 0, 64, [(0, (1, 1, 1, 1)), (0.2, (0.7, 1, 1, 0.95)), (0.5, (0.6, 0.3, 1, 0.5)),
                                         (1, (0.5, 0.1, 1, 0))]))
    ctx.paint()
    for k in range(6):
        a = k * math.pi / 3
        ctx.move_to(64, 64)
        ctx.line_to(64 + 58 * math.cos(a), 64 + 58 * math.sin(a))
    ctx.set_source_rgba(0.8, 1, 1, 0.5)
    ctx.set_line_width(2)
    ctx.stroke()
    C.sparkle(ctx, 64, 64, 30, 1.0)
    C.save_png(s, "images/particles/orb.png")


def build():
    P = "images/particles/"
    _tex_glow_star(P + "wild-particle.png", color=(1, 0.95, 0.6))
    _emit(P + "wild-particle.json", "wild-particle.png", maxParticles=40, duration=0.6, speed=90,
          speedVariance=40, particleLifespan=0.9, startParticleSize=28, finishParticleSize=6,
          sourcePositionVariancex=40, sourcePositionVariancey=16, gravityy=-60,
          startColorRed=1, startColorGreen=0.95, startColorBlue=0.5,
          finishColorRed=0.4, finishColorGreen=1, finishColorBlue=0.5)
    _tex_coin(P + "bonus-particle.png", 40)
    _emit(P + "bonus-particle.json", "bonus-particle.png", maxParticles=30, duration=0.5, speed=160,
          speedVariance=60, angleVariance=40, gravityy=-420, particleLifespan=1.0, startParticleSize=26,
          startParticleSizeVariance=6, finishParticleSize=18, blendFuncDestination=771,
          rotatePerSecond=0, rotationEnd=360, rotationEndVariance=180, finishColorAlpha=0.2)
    _tex_star(P + "scatter-icon.png")
    _emit(P + "scatter-icon.json", "scatter-icon.png", maxParticles=36, duration=0.6, speed=120,
          speedVariance=40, particleLifespan=0.8, startParticleSize=24, finishParticleSize=4,
          startColorRed=1, startColorGreen=0.8, startColorBlue=0.3, finishColorRed=1, finishColorGreen=0.4,
          finishColorBlue=0.1, rotationEnd=270, rotationEndVariance=90)
    _tex_glow_star(P + "timer.png", color=(0.6, 0.95, 1))
    _emit(P + "timer.json", "timer.png", maxParticles=24, duration=0.3, speed=110, speedVariance=40,
          particleLifespan=0.6, startParticleSize=22, finishParticleSize=2, startColorRed=0.6,
          startColorGreen=0.95, startColorBlue=1)
    _tex_drop(P + "rain.png")
    _emit(P + "rain.json", "rain.png", maxParticles=120, angle=270, angleVariance=4, speed=700,
          speedVariance=150, particleLifespan=1.8, particleLifespanVariance=0.4, sourcePositionVariancex=380,
          startParticleSize=28, startParticleSizeVariance=10, finishParticleSize=28, startColorRed=1,
          startColorGreen=0.85, startColorBlue=0.4, startColorAlpha=0.7, finishColorRed=1,
          finishColorGreen=0.6, finishColorBlue=1, finishColorAlpha=0.3)
    orb()
    _tex_rays(P + "starburst.png")
    _emit(P + "starburst.json", "starburst.png", maxParticles=6, angleVariance=0, speed=0, speedVariance=0,
          particleLifespan=3.0, particleLifespanVariance=0.5, startParticleSize=700, startParticleSizeVariance=100,
          finishParticleSize=900, rotationStart=0, rotationStartVariance=180, rotationEnd=90,
          rotationEndVariance=30, startColorRed=1, startColorGreen=0.85, startColorBlue=0.4, startColorAlpha=0.6,
          finishColorRed=1, finishColorGreen=0.5, finishColorBlue=0.9)
    _tex_coin(P + "dollar-particle.png", 48)
    _emit(P + "dollar-particle.json", "dollar-particle.png", maxParticles=80, angleVariance=35, speed=650,
          speedVariance=150, gravityy=-900, particleLifespan=2.0, startParticleSize=40,
          startParticleSizeVariance=10, finishParticleSize=34, blendFuncDestination=771,
          rotationEnd=720, rotationEndVariance=360, finishColorAlpha=0.6, sourcePositionVariancex=80)
    _tex_confetti(P + "level-up.png")
    _emit(P + "level-up.json", "level-up.png", maxParticles=100, angleVariance=50, speed=600,
          speedVariance=200, gravityy=-500, particleLifespan=2.4, startParticleSize=24,
          startParticleSizeVariance=8, finishParticleSize=20, blendFuncDestination=771,
          startColorRed=0.6, startColorGreen=0.6, startColorBlue=0.6, startColorVarianceRed=0.4,
          startColorVarianceGreen=0.4, startColorVarianceBlue=0.4, finishColorRed=1, finishColorGreen=1,
          finishColorBlue=1, finishColorAlpha=0.7, rotationEnd=720, rotationEndVariance=360)

    W = "minigames/wheel/images/"
    _tex_rays(W + "starburst.png")
    _emit(W + "starburst.json", "starburst.png", maxParticles=6, angleVariance=0, speed=0, speedVariance=0,
          particleLifespan=3.5, startParticleSize=800, startParticleSizeVariance=100, finishParticleSize=1000,
          rotationStartVariance=180, rotationEnd=60, startColorRed=0.8, startColorGreen=0.5, startColorBlue=1,
          startColorAlpha=0.5, finishColorRed=1, finishColorGreen=0.8, finishColorBlue=0.4)
    _tex_star(W + "winner.png")
    _emit(W + "winner.json", "winner.png", maxParticles=60, duration=0.4, speed=300, speedVariance=120,
          gravityy=-300, particleLifespan=1.4, startParticleSize=30, finishParticleSize=8,
          startColorRed=1, startColorGreen=0.9, startColorBlue=0.3, finishColorRed=1, finishColorGreen=0.3,
          finishColorBlue=0.6, rotationEnd=360, rotationEndVariance=180)

    SC = "minigames/select_card/images/"
    _tex_star(SC + "stars.png")
    _emit(SC + "stars.json", "stars.png", maxParticles=40, duration=0.4, speed=220, speedVariance=80,
          gravityy=-200, particleLifespan=1.0, startParticleSize=28, finishParticleSize=6,
          startColorRed=1, startColorGreen=0.9, startColorBlue=0.3, finishColorRed=1, finishColorGreen=1,
          finishColorBlue=1, rotationEnd=360)
    _tex_smoke(SC + "bomb-particle.png")
    _emit(SC + "bomb.json", "bomb-particle.png", maxParticles=70, duration=0.35, speed=320, speedVariance=140,
          particleLifespan=1.2, particleLifespanVariance=0.4, startParticleSize=60, startParticleSizeVariance=20,
          finishParticleSize=120, blendFuncDestination=771, startColorRed=1, startColorGreen=0.6,
          startColorBlue=0.1, finishColorRed=0.2, finishColorGreen=0.2, finishColorBlue=0.2,
          finishColorAlpha=0.0)
