#pragma once
// For the parsers of DxfReader only.
#include "zeichna/entities/Entity.h"

// The loop of every entity parser: the shared groups are handled here, the
// entity's own in `body`. Returns from the parser, creating nothing, when the
// file ends or a paper-space mark drops the entity.
#define DXF_ENTITY_LOOP(scale, body)                                                                                   \
    m_layerName.clear();                                                                                               \
    m_ltypeName.clear();                                                                                               \
    m_color = Entity::ColorByLayer;                                                                                    \
    m_special = 0;                                                                                                     \
    m_ltScale = 1.0;                                                                                                   \
    m_bSkipped = false;                                                                                                \
    for (;;) {                                                                                                         \
        if (!ReadGroup()) return;                                                                                      \
        if (m_code == 0) break;                                                                                        \
        if ((scale) && m_code == 48) {                                                                                 \
            m_ltScale = GetDouble();                                                                                   \
            continue;                                                                                                  \
        }                                                                                                              \
        if (CommonGroup()) {                                                                                           \
            if (m_bSkipped) return;                                                                                    \
            continue;                                                                                                  \
        }                                                                                                              \
        body                                                                                                           \
    }
