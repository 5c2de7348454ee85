#include "cli/timeline_page.h"

#include <string.h>

static const char kLevels[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
static const double kFloorDb = -70.0;

char LoudnessLevel(double db) {
    const double scaled = (db - kFloorDb) / -kFloorDb * 63.0 + 0.5;
    const int level = scaled <= 0 ? 0 : scaled >= 63 ? 63 : static_cast<int>(scaled);
    return kLevels[level];
}

void WriteScriptString(FILE* out, const char* text) {
    fputc('"', out);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') {
            fprintf(out, "\\%c", *c);
        } else if (*c < 0x20 || *c == '<' || *c == 0x7F) {
            fprintf(out, "\\u%04x", *c);
        } else if (c[0] == 0xE2 && c[1] == 0x80 && (c[2] == 0xA8 || c[2] == 0xA9)) {
            fprintf(out, "\\u202%c", c[2] == 0xA8 ? '8' : '9');
            c += 2;
        } else {
            fputc(*c, out);
        }
    }
    fputc('"', out);
}

// The page before its data, and after it.
static const char kPageStart[] =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n"
    "<title>Timeline</title>\n"
    "<style>\n"
    "body{margin:0;font:14px system-ui,sans-serif;color:#222;background:#fff}\n"
    "header{position:fixed;top:0;left:0;right:0;z-index:2;background:#f4f5f7;"
    "border-bottom:1px solid #ccd;padding:8px 12px}\n"
    "h1{font-size:16px;margin:0 0 4px}\n"
    "#summary{margin-bottom:4px}\n"
    "#checks button{margin:2px 4px 2px 0;border:1px solid #c33;background:#fde8e8;"
    "color:#900;border-radius:3px;cursor:pointer;font:inherit}\n"
    "#canvas{position:fixed;left:0;z-index:1}\n"
    "#tip{position:fixed;z-index:3;display:none;background:#333;color:#fff;padding:4px 8px;"
    "border-radius:3px;pointer-events:none;max-width:40em}\n"
    "</style></head><body>\n"
    "<header><h1 id=\"title\"></h1><div id=\"summary\"></div><div id=\"checks\"></div>"
    "<label>Seconds per row <select id=\"zoom\"><option>10</option>"
    "<option selected>20</option><option>30</option><option>60</option></select></label>"
    "</header>\n"
    "<canvas id=\"canvas\"></canvas><div id=\"space\"></div><div id=\"tip\"></div>\n"
    "<script>\n";

static const char kPageEnd[] =
    "</script>\n"
    "<script>\n"
    "\"use strict\";\n"
    "const ROW=100,LEFT=64,WAVE=46,BOX=30,MS=10;\n"
    "const levels=\"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-\";\n"
    "const level=new Uint8Array(128);for(let i=0;i<64;i++)level[levels.charCodeAt(i)]=i;\n"
    "const loud=new Uint8Array(DATA.loudness.length);\n"
    "for(let i=0;i<loud.length;i++)loud[i]=level[DATA.loudness.charCodeAt(i)];\n"
    "const E=DATA.entries,N=E.length;\n"
    "const last=Math.max(loud.length*MS,N?E[N-1][1]:0);\n"
    "const canvas=document.getElementById('canvas'),ctx=canvas.getContext('2d');\n"
    "const header=document.querySelector('header'),space=document.getElementById('space');\n"
    "const tip=document.getElementById('tip'),zoom=document.getElementById('zoom');\n"
    "let perRow=20000,top0=0,width=0,height=0,pending=false,flash=-1;\n"
    "function clock(ms,withMs){const s=Math.floor(ms/1000),h=Math.floor(s/3600),"
    "m=Math.floor(s/60)%60,x=s%60;let t=(h?h+':'+String(m).padStart(2,'0'):m)+':'+"
    "String(x).padStart(2,'0');if(withMs)t+=','+String(ms%1000).padStart(3,'0');return t}\n"
    "function firstEntryEndingAfter(ms){let lo=0,hi=N;while(lo<hi){const mid=(lo+hi)>>1;"
    "if(E[mid][1]<=ms)lo=mid+1;else hi=mid}return lo}\n"
    "function layout(){top0=header.offsetHeight;width=window.innerWidth;"
    "height=window.innerHeight-top0;const ratio=window.devicePixelRatio||1;"
    "canvas.style.top=top0+'px';canvas.style.width=width+'px';canvas.style.height=height+'px';"
    "canvas.width=Math.round(width*ratio);canvas.height=Math.round(height*ratio);"
    "ctx.setTransform(ratio,0,0,ratio,0,0);"
    "space.style.height=(top0+Math.ceil(last/perRow+1)*ROW)+'px';draw()}\n"
    "function draw(){pending=false;ctx.clearRect(0,0,width,height);const y=window.scrollY;"
    "const firstRow=Math.floor(y/ROW),lastRow=Math.floor((y+height)/ROW);"
    "for(let r=firstRow;r<=lastRow;r++)drawRow(r,r*ROW-y)}\n"
    "function xOf(ms,start){return LEFT+(ms-start)*(width-LEFT-8)/perRow}\n"
    "function drawRow(r,y){const start=r*perRow,end=start+perRow;if(start>last)return;"
    "ctx.fillStyle=r%2?'#fafbfc':'#fff';ctx.fillRect(0,y,width,ROW);"
    "ctx.fillStyle='#555';ctx.font='12px system-ui,sans-serif';ctx.textBaseline='top';"
    "ctx.fillText(clock(start,false),6,y+6);"
    "ctx.strokeStyle='#e3e6ea';ctx.beginPath();"
    "for(let t=start;t<=end;t+=5000){const x=Math.round(xOf(t,start))+0.5;"
    "ctx.moveTo(x,y);ctx.lineTo(x,y+ROW)}ctx.stroke();"
    "const base=y+6+WAVE,span=width-LEFT-8;ctx.fillStyle='#7a8ca6';"
    "for(let px=0;px<span;px++){const a=Math.floor((start+px*perRow/span)/MS),"
    "b=Math.max(a+1,Math.floor((start+(px+1)*perRow/span)/MS));let v=0;"
    "for(let f=a;f<b&&f<loud.length;f++)if(loud[f]>v)v=loud[f];"
    "if(v){const h=v*WAVE/63;ctx.fillRect(LEFT+px,base-h,1,h)}}"
    "for(let i=firstEntryEndingAfter(start);i<N&&E[i][0]<end;i++){const e=E[i];"
    "const x0=Math.max(LEFT,xOf(e[0],start)),x1=Math.min(width-8,xOf(e[1],start));"
    "const by=base+8;ctx.fillStyle=i===flash?'#ffe08a':e[2]?'#f9c9c9':'#cfe0f7';"
    "ctx.fillRect(x0,by,Math.max(1,x1-x0),BOX);ctx.strokeStyle=e[2]?'#c0392b':'#6d8fc0';"
    "ctx.lineWidth=e[2]?2:1;ctx.strokeRect(x0+0.5,by+0.5,Math.max(1,x1-x0)-1,BOX-1);"
    "ctx.lineWidth=1;ctx.save();ctx.beginPath();ctx.rect(x0+2,by,Math.max(0,x1-x0-4),BOX);"
    "ctx.clip();ctx.fillStyle='#111';ctx.font='13px system-ui,sans-serif';"
    "ctx.textBaseline='middle';ctx.fillText((e[2]?'\\u26a0 ':'')+(i+1)+' '+e[3],x0+4,"
    "by+BOX/2);ctx.restore()}}\n"
    "function schedule(){if(!pending){pending=true;requestAnimationFrame(draw)}}\n"
    "function entryAt(cx,cy){const y=window.scrollY+cy-top0,r=Math.floor(y/ROW),"
    "inRow=y-r*ROW;if(inRow<6+WAVE+8||inRow>6+WAVE+8+BOX)return -1;"
    "const ms=r*perRow+(cx-LEFT)*perRow/(width-LEFT-8);const i=firstEntryEndingAfter(ms);"
    "return i<N&&E[i][0]<=ms?i:-1}\n"
    "canvas.addEventListener('mousemove',ev=>{const i=entryAt(ev.clientX,ev.clientY);"
    "if(i<0){tip.style.display='none';return}const e=E[i];"
    "tip.textContent=(i+1)+'  '+clock(e[0],true)+' \\u2192 '+clock(e[1],true)+"
    "(e[2]?'  (check)':'')+'  '+e[3];tip.style.left=(ev.clientX+12)+'px';"
    "tip.style.top=(ev.clientY+14)+'px';tip.style.display='block'});\n"
    "canvas.addEventListener('mouseleave',()=>{tip.style.display='none'});\n"
    "function show(i){flash=i;window.scrollTo(0,Math.max(0,Math.floor(E[i][0]/perRow)*ROW-ROW));"
    "schedule()}\n"
    "const asked=parseInt(location.hash.slice(1),10);\n"
    "if([10,20,30,60].includes(asked)){perRow=asked*1000;zoom.value=String(asked)}\n"
    "document.getElementById('title').textContent=DATA.title;document.title=DATA.title;\n"
    "let doubtful=0;const checks=document.getElementById('checks');\n"
    "for(let i=0;i<N;i++)if(E[i][2]){doubtful++;if(doubtful<=200){const b="
    "document.createElement('button');b.textContent=(i+1)+' @ '+clock(E[i][0],false);"
    "b.onclick=()=>show(i);checks.appendChild(b)}}\n"
    "document.getElementById('summary').textContent=DATA.subtitle+': '+N+' entries, '+"
    "clock(last,false)+(doubtful?', '+doubtful+' to check (marked \\u26a0):':', none to "
    "check');\n"
    "zoom.onchange=()=>{const keep=window.scrollY/ROW*perRow;perRow=zoom.value*1000;layout();"
    "window.scrollTo(0,keep/perRow*ROW)};\n"
    "window.addEventListener('scroll',schedule,{passive:true});\n"
    "window.addEventListener('resize',layout);\n"
    "layout();\n"
    "</script>\n"
    "</body></html>\n";

bool WriteTimelinePage(FILE* out, const char* title, const char* subtitleName,
                       const TimelineSound* sound, const TimelineEntry* entries, size_t count) {
    fputs(kPageStart, out);
    fputs("const DATA={title:", out);
    WriteScriptString(out, title);
    fputs(",\nsubtitle:", out);
    WriteScriptString(out, subtitleName);
    fputs(",\nloudness:\"", out);
    for (size_t frame = 0; frame < sound->frames; ++frame) {
        fputc(LoudnessLevel(sound->loudnessDb(sound->context, frame)), out);
        if (frame % 4096 == 4095) {
            fputs("\"+\n\"", out);  // lines of a readable length
        }
    }
    fputs("\",\nentries:[\n", out);
    for (size_t i = 0; i < count; ++i) {
        fprintf(out, "[%lld,%lld,%d,", entries[i].startMs, entries[i].endMs,
                entries[i].doubtful ? 1 : 0);
        WriteScriptString(out, entries[i].firstWords);
        fputs(i + 1 < count ? "],\n" : "]\n", out);
    }
    fputs("]};\n", out);
    fputs(kPageEnd, out);
    return !ferror(out);
}
