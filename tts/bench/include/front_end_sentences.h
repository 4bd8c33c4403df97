// The sentences the Spanish, Korean and Mandarin benchmarks speak (UTF-8, one sentence each, as
// the engine's splitter hands them to a language module). The front-end label test keeps a digest
// of their labels, so a faster front end must write the very same labels for them.
#pragma once

namespace znt::bench {

// A story about a lighthouse, then everyday sentences.
inline constexpr const char* kSpanishSentences[] = {
    "El viejo faro se alzaba en la entrada del puerto desde hacía casi doscientos años, y cada "
    "noche su guardián subía la estrecha escalera para encender la lámpara.",
    "Los barcos que llegaban de puertos lejanos confiaban en su luz para encontrar el canal entre "
    "las rocas, sobre todo cuando la niebla entraba desde el mar.",
    "En mil novecientos doce el pueblo cambió la lámpara de aceite por una luz eléctrica, pero el "
    "guardián siguió subiendo cada tarde, por costumbre y por cariño a la vieja torre.",
    "¿Quién no recuerda aquellas noches de tormenta?",
    "El tren de las nueve llega a la estación central con veinte minutos de retraso.",
    "Mi hermana vive en una casa pequeña cerca del río.",
    "¿Quieres venir al cine con nosotros esta noche?",
    "Los niños juegan en el parque hasta que se pone el sol.",
    "Mañana por la tarde vamos a comprar pan y fruta en el mercado.",
};

inline constexpr const char* kKoreanSentences[] = {
    "오래된 등대는 항구 입구에 거의 이백 년 동안 서 있었다.",
    "매일 밤 등대지기는 좁은 계단을 올라가 등불을 켰다.",
    "먼 항구에서 오는 배들은 바위 사이의 물길을 찾기 위해 그 불빛을 믿었다.",
    "특히 바다에서 안개가 밀려오는 날에는 더욱 그랬다.",
    "마을 사람들은 지금도 폭풍이 몰아치던 그 밤들을 기억한다.",
    "오늘은 날씨가 좋습니다.",
    "내일 다시 만나요.",
    "지하철 역은 어디에 있습니까?",
    "우리는 아침에 공원에서 산책을 했습니다.",
    "이 책은 정말 재미있어요.",
};

// Hanzi and punctuation only, so that both engines read one syllable per character.
inline constexpr const char* kMandarinSentences[] = {
    "老城的东边有一座很旧的石桥，桥下的河水一年四季都在慢慢地流。",
    "每天早上，住在附近的老人们都会来到桥头散步，聊一聊家里的事情。",
    "孩子们放学以后喜欢在河边玩耍，有时候还会捉几条小鱼带回家去。",
    "到了秋天，两岸的树叶变成金黄色，很多人专门从外地赶来拍照。",
    "这座桥见证了城市的变化，也留下了许多人温暖的记忆。",
    "大家都希望它能够一直保存下去，让后来的人也能看到过去的样子。",
    "老城的东边有一座很旧的石桥。",
    "每天早上，老人们都会来到桥头散步。",
    "孩子们放学以后喜欢在河边玩耍。",
    "到了秋天，两岸的树叶变成金黄色。",
    "大家都希望它能够一直保存下去。",
};

}  // namespace znt::bench
